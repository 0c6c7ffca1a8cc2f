#include "core/ui/combocriterio.h"

#include "core/ui/tendina.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

void coloraBase(QWidget* w, qint32 colore)
{
    const QColor c(colore & 0xFF, (colore >> 8) & 0xFF, (colore >> 16) & 0xFF);
    QPalette p = w->palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, c);
    w->setPalette(p);
}

ComboCriterio::ComboCriterio(QWidget* padre, const QString& nome) : QComboBox(padre)
{
    setObjectName(nome);
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // no completion, no list opening while typing
    tendina::adatta(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        m_digita = true;
        emit digitato(t);
        m_digita = false;
    });
    connect(this, &QComboBox::activated, this, [this](int i) {
        lineEdit()->home(false);
        emit scelta(i);
    });
}

void ComboCriterio::mostra(const ListaCriterio& l)
{
    m_mostra = true;
    const QSignalBlocker b(this);
    const QSignalBlocker be(lineEdit());
    QLineEdit* e = lineEdit();
    const QString prima = e->text();
    const int cursore = e->cursorPosition();

    bool uguali = count() == l.voci.size();
    for (int i = 0; uguali && i < count(); ++i)
        uguali = itemText(i) == l.voci[i] && itemData(i) == l.dati[i];
    if (!uguali) {
        clear();
        for (int i = 0; i < l.voci.size(); ++i)
            addItem(l.voci[i], l.dati[i]);
    }
    if (currentIndex() != l.indice)
        setCurrentIndex(l.indice); // puts the entry's text (or none) in the box
    if (m_digita && l.testo == prima) {
        // The user's own edit: their text, their cursor.
        if (e->text() != prima)
            e->setText(prima);
        e->setCursorPosition(cursore);
    } else if (e->text() != l.testo || prima != l.testo) {
        e->setText(l.testo);
        e->home(false); // a long name shows its beginning
    }
    setEnabled(l.abilitata);
    coloraBase(this, l.colore);
    coloraBase(e, l.colore);
    m_mostra = false;
}

void ComboCriterio::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // Not leaving: a popup opening (the list's own one, a menu), another window
    // becoming active (the focus comes back to the list), or the list being disabled
    // or refilled by code.
    if (m_mostra || !isEnabled() || e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason
        || QApplication::activePopupWidget() || view()->isVisible())
        return;
    emit lasciata();
}

void TastoInvio::sorveglia(QWidget* w)
{
    if (!w)
        return;
    w->installEventFilter(this);
    // Tests and input methods may deliver keys to an editable list's text box itself.
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
        c->lineEdit()->installEventFilter(this);
}

bool TastoInvio::eventFilter(QObject* oggetto, QEvent* e)
{
    // The text box of an editable list stands for its list.
    QObject* o = oggetto;
    if (auto* le = qobject_cast<QLineEdit*>(oggetto); le && qobject_cast<QComboBox*>(le->parentWidget()))
        o = le->parentWidget();
    switch (e->type()) {
    case QEvent::KeyPress: {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (!k->isAutoRepeat())
                m_premuto = o;
        } else {
            m_premuto = nullptr;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !k->isAutoRepeat()) {
            const bool visto = m_premuto && m_premuto == o;
            m_premuto = nullptr;
            if (visto)
                emit invio(static_cast<QWidget*>(o));
        }
        break;
    }
    case QEvent::FocusOut:
        if (o == m_premuto)
            m_premuto = nullptr;
        break;
    default:
        break;
    }
    return QObject::eventFilter(oggetto, e);
}
