/*
 * Turns what the user does on the criteria controls into calls on CriteriBase, and holds the small
 * helpers that build, refresh and paint a search window. Picks, typing and leaving follow one
 * path: the handler changes the criteria, then runs m_aggiorna, through which the window reads
 * them back into its controls. Enter takes a separate path, from TastoInvio straight to the stored
 * m_cerca.
 */
#include "search/ui/listecriteri.h"

#include "search/ui/componenti.h"

#include "core/ui/grafica.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

namespace ricerca::ui {

// Holds `criteri` by reference, so the criteria must outlive this object and its handlers.
ListeCriteri::ListeCriteri(CriteriBase& criteri, std::function<void()> aggiorna, QObject* parent)
    : QObject(parent), m_criteri(criteri), m_aggiorna(std::move(aggiorna)), m_invio(new TastoInvio(this))
{
    // The focus stays where Enter was pressed: no guard runs, the search takes the
    // criteria as the controls hold them.
    connect(m_invio, &TastoInvio::invio, this, [this](QWidget*) {
        // Before cercaCon has run, m_cerca is empty and calling it would throw, so Enter does
        // nothing until then.
        if (m_cerca && m_pulsante && m_pulsante->isEnabled())
            m_cerca();
    });
}

void ListeCriteri::cercaCon(QPushButton* pulsante, std::function<void()> cerca)
{
    m_pulsante = pulsante;
    m_cerca = std::move(cerca);
}

void ListeCriteri::lista(ComboCriterio* combo, ListaCriterio& lista, Uscita uscita)
{
    // The handlers capture this pointer, so they change the caller's own list, which must live as
    // long as the connections.
    ListaCriterio* l = &lista;
    m_liste.push_back({combo, l});
    connect(combo, &ComboCriterio::scelta, this, [this, l](int i) {
        m_criteri.scegli(*l, i);
        m_aggiorna();
    });
    connect(combo, &ComboCriterio::digitato, this, [this, l](const QString& t) {
        m_criteri.digita(*l, t);
        m_aggiorna();
    });
    // With Resta the signal stays unconnected, so leaving changes nothing.
    if (uscita == Guardia)
        connect(combo, &ComboCriterio::lasciata, this, [this, l] {
            m_criteri.lascia(*l);
            m_aggiorna();
        });
}

void ListeCriteri::data(QLineEdit* campo)
{
    m_data = campo;
    campo->installEventFilter(this);
}

void ListeCriteri::invioSu(std::initializer_list<QWidget*> controlli)
{
    for (QWidget* w : controlli)
        m_invio->sorveglia(w);
}

void ListeCriteri::mostra()
{
    for (const auto& [c, l] : m_liste)
        c->mostra(*l);
}

bool ListeCriteri::eventFilter(QObject* o, QEvent* e)
{
    // A popup, such as the box's own context menu, takes the focus only for a while; a half-typed
    // date must not be judged then. The cast is valid only after the type test.
    if (o == m_data && e->type() == QEvent::FocusOut
        && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        m_criteri.esceData();
        m_aggiorna();
    }
    return QObject::eventFilter(o, e);
}

void mostraCampo(QLineEdit* e, const CampoCriterio& c)
{
    const QSignalBlocker b(e);
    // setText moves the cursor to the end. Typing 3 inside "1245" gives "12345"; when the criteria
    // hold the same text, skipping the call keeps the cursor after the 3.
    if (e->text() != c.testo)
        e->setText(c.testo);
    e->setEnabled(c.abilitato);
    coloraBase(e, c.colore);
}

void mostraSpunta(QCheckBox* box, bool spuntata, bool abilitata)
{
    const QSignalBlocker b(box);
    box->setChecked(spuntata);
    box->setEnabled(abilitata);
}

void mostraAttesa(QLabel* ricerca, QLabel* attendere)
{
    for (QLabel* l : {ricerca, attendere}) {
        l->show();
        l->raise();
    }
    // repaint() paints at once; update() would wait for the event loop, which a search running on
    // this thread holds up.
    ricerca->repaint();
    attendere->repaint();
}

QFrame* pannelloCriteri(QWidget* finestra, const QRect& t)
{
    auto* f = new QFrame(finestra);
    f->setObjectName(QStringLiteral("FSx"));
    colloca(f, t);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, QColor(224, 224, 224));
    f->setPalette(p);
    // Created first, so it lies beneath the controls later added to the frame.
    auto* s = new QLabel(f);
    s->setObjectName(QStringLiteral("FSxSfondo"));
    s->setPixmap(grafica::sfondoSfumato(QSize(163, 491), QColor(232, 232, 232), QColor(200, 200, 200)));
    s->setScaledContents(true);
    colloca(s, QRect(0, 0, t.width(), t.height()));
    return f;
}

QPushButton* pulsante(QWidget* padre, const char* nome, const QRect& t)
{
    auto* p = new QPushButton(padre);
    p->setObjectName(QLatin1String(nome));
    p->setCursor(Qt::PointingHandCursor);
    colloca(p, t);
    return p;
}

void dipingiFinestra(QWidget* finestra, QSize dimensione)
{
    // A painter on a widget works only during its paint event, so this must be called from
    // paintEvent.
    QPainter g(finestra);
    g.fillRect(finestra->rect(), QColor(224, 224, 224));
    g.drawPixmap(finestra->rect(), grafica::sfondoSfumato(dimensione, QColor(240, 240, 240), QColor(214, 214, 214)));
}

} // namespace ricerca::ui
