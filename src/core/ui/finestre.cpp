#include "core/ui/finestre.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace finestre {

namespace {

// A QPointer turns null when its window is deleted elsewhere, for instance together with its
// parent, so the next request creates a new window instead of using a dead pointer.
struct Registro {
    QHash<QString, std::function<FinestraModale*()>> fabbricheModali;
    QHash<QString, QPointer<FinestraModale>> modali;
    std::function<GeneraBase*()> fabbricaGenera;
    QPointer<GeneraBase> genera;
    std::function<FrmComparativi2Base*()> fabbricaComparativi2;
    QPointer<FrmComparativi2Base> comparativi2;
    std::function<FrmStampaAccessoriBase*()> fabbricaStampaAccessori;
    QPointer<FrmStampaAccessoriBase> stampaAccessori;
    QPointer<QWidget> areaClient;
    QHash<QString, QPointer<ChildWindow>> figlie;
    std::function<void(const QString&)> selettore;
    // Not reset by azzera(), unlike the other members.
    FabbricaMancante mancante;
};

Registro& reg()
{
    static Registro r;
    return r;
}

// A window nobody registered: the test support's stand-in when one is installed, else a
// fatal error, as for an unset seam.
template <class T> T* mancante(const QString& nome, QWidget* padre = nullptr)
{
    if (reg().mancante) {
        if (auto* w = qobject_cast<T*>(reg().mancante(nome, padre)))
            return w;
    }
    qFatal("window %s used with no window registered", qPrintable(nome));
}

// Every window the main window may reach, by name.
const char* const modaliNoti[] = {Sincronia, PSW, OpzioniConn, StampaPaese, ScDuplicatrice, Info, Opzioni01};
const char* const figlieNote[] = {Ricerca, RicercaStampa, ListaPers, RicercaAccessori};

} // namespace

QStringList nonRegistrate()
{
    const auto& r = reg();
    QStringList mancanti;
    for (const char* n : modaliNoti)
        if (!r.fabbricheModali.value(QString::fromLatin1(n)))
            mancanti << QString::fromLatin1(n);
    for (const char* n : figlieNote)
        if (!factory(QString::fromLatin1(n)))
            mancanti << QString::fromLatin1(n);
    if (!r.fabbricaGenera)
        mancanti << QStringLiteral("Genera");
    if (!r.fabbricaComparativi2)
        mancanti << QStringLiteral("frmComparativi2");
    if (!r.fabbricaStampaAccessori)
        mancanti << QStringLiteral("frmStampaAccessori");
    return mancanti;
}

void verificaRegistrazioni()
{
    const QStringList mancanti = nonRegistrate();
    if (!mancanti.isEmpty())
        qFatal("windows with no registration: %s", qPrintable(mancanti.join(QStringLiteral(", "))));
}

void impostaFabbricaMancante(FabbricaMancante fabbrica) { reg().mancante = std::move(fabbrica); }

void registraModale(const QString& nome, std::function<FinestraModale*()> fabbrica)
{
    // Registering a name again replaces the factory, but an instance already created stays in use.
    reg().fabbricheModali.emplace(nome, std::move(fabbrica));
}
void registraGenera(std::function<GeneraBase*()> fabbrica) { reg().fabbricaGenera = std::move(fabbrica); }
void registraComparativi2(std::function<FrmComparativi2Base*()> fabbrica)
{
    reg().fabbricaComparativi2 = std::move(fabbrica);
}
void registraStampaAccessori(std::function<FrmStampaAccessoriBase*()> fabbrica)
{
    reg().fabbricaStampaAccessori = std::move(fabbrica);
}

FinestraModale* modale(const QString& nome)
{
    auto& r = reg();
    QPointer<FinestraModale>& p = r.modali[nome];
    if (!p) {
        // value() gives an empty function for an unregistered name, which leads to mancante().
        const auto f = r.fabbricheModali.value(nome);
        p = f ? f() : mancante<FinestraModale>(nome);
    }
    return p;
}

GeneraBase* genera()
{
    auto& r = reg();
    if (!r.genera)
        r.genera = r.fabbricaGenera ? r.fabbricaGenera() : mancante<GeneraBase>(QStringLiteral("Genera"));
    return r.genera;
}

FrmComparativi2Base* comparativi2()
{
    auto& r = reg();
    if (!r.comparativi2)
        r.comparativi2 = r.fabbricaComparativi2 ? r.fabbricaComparativi2()
                                                : mancante<FrmComparativi2Base>(QStringLiteral("frmComparativi2"));
    return r.comparativi2;
}

FrmStampaAccessoriBase* stampaAccessori()
{
    auto& r = reg();
    if (!r.stampaAccessori)
        r.stampaAccessori = r.fabbricaStampaAccessori
                                ? r.fabbricaStampaAccessori()
                                : mancante<FrmStampaAccessoriBase>(QStringLiteral("frmStampaAccessori"));
    return r.stampaAccessori;
}

void impostaAreaClient(QWidget* area)
{
    reg().areaClient = area;
    // The area is read through its guarded pointer at each call instead of being captured, so the
    // answer is nullptr once the area has been destroyed.
    impostaPrincipale([] {
        QWidget* a = reg().areaClient;
        return a ? a->window() : nullptr;
    });
}
QWidget* areaClient() { return reg().areaClient; }

ChildWindow* figlia(const QString& nome)
{
    auto& r = reg();
    QPointer<ChildWindow>& p = r.figlie[nome];
    if (!p) {
        const Factory f = factory(nome);
        QWidget* area = r.areaClient;
        ChildWindow* w = nullptr;
        if (f)
            w = f(area);
        else
            w = mancante<ChildWindow>(nome, area);
        // Qt shows a child that was never explicitly hidden together with its parent. This call
        // marks it as hidden, so it stays off screen when the main window is shown.
        w->hide();
        p = w;
    }
    return p;
}

// Yields nullptr when the window under this name does not derive from FrmRicercaAccessoriBase.
FrmRicercaAccessoriBase* ricercaAccessori()
{
    return qobject_cast<FrmRicercaAccessoriBase*>(figlia(QString::fromLatin1(RicercaAccessori)));
}

void nascondiFiglia(const char* nome)
{
    // Going through figlia() means that a window not used before is created here, and its load
    // runs.
    ChildWindow* w = figlia(QString::fromLatin1(nome));
    if (!w)
        return;
    // isVisible() is also false while a parent is hidden, and then deactivate() is not called.
    if (w->isVisible())
        w->deactivate();
    w->hide();
}

void nascondiRicerche()
{
    nascondiFiglia(Ricerca);
    nascondiFiglia(RicercaStampa);
    // Handles pending repaints now, before the caller starts its work. Waiting input is delivered
    // here too, when both windows are already hidden.
    QCoreApplication::processEvents();
}

void impostaSelettore(std::function<void(const QString&)> selettore) { reg().selettore = std::move(selettore); }

// Does nothing until a switcher is installed.
void mostraFiglia(const QString& nome)
{
    if (reg().selettore)
        reg().selettore(nome);
}

void azzera()
{
    auto& r = reg();
    for (auto& p : r.modali)
        delete p.data();
    r.modali.clear();
    r.fabbricheModali.clear();
    // Deleting a window empties its QPointer, so these three slots need no reset; deleting a null
    // one has no effect.
    delete r.genera.data();
    delete r.comparativi2.data();
    delete r.stampaAccessori.data();
    r.fabbricaGenera = nullptr;
    r.fabbricaComparativi2 = nullptr;
    r.fabbricaStampaAccessori = nullptr;
    for (auto& p : r.figlie)
        delete p.data();
    r.figlie.clear();
    r.areaClient = nullptr;
    r.selettore = nullptr;
}

} // namespace finestre

void FinestraModale::mostraModale() { finestre::eseguiModale(this); }

namespace {

// Starts a job once its window is exposed, painted and active. Active: the window
// manager's focus has reached it, so that no focus change is left among the events the
// job holds up. Painted: the exposure is handled (and the window painted) before a
// queued call runs.
class AttesaEsposizione : public QObject {
public:
    // Being a child of the window, this object dies with it, which also cancels the timer and any
    // queued call.
    AttesaEsposizione(QWidget* finestra, std::function<void()> corsa)
        : QObject(finestra), m_finestra(finestra), m_corsa(std::move(corsa))
    {
        // Expose events go to the QWindow and activation events to the widget, so both are
        // watched.
        finestra->installEventFilter(this);
        if (QWindow* w = finestra->windowHandle())
            w->installEventFilter(this);
        // The window may already be exposed and active, in which case no further event might come.
        guarda();
        QTimer::singleShot(kAttesaMassima, this, &AttesaEsposizione::parti);
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Expose || e->type() == QEvent::WindowActivate)
            guarda();
        return false;
    }

private:
    // After this time the job starts even without exposure or focus, provided the window has not
    // been hidden: isVisible() stays true for a shown window that is covered or not yet exposed.
    static constexpr int kAttesaMassima = 3000; // ms

    void guarda()
    {
        const QWindow* w = m_finestra->windowHandle();
        if (w && w->isExposed() && m_finestra->isActiveWindow())
            QMetaObject::invokeMethod(this, &AttesaEsposizione::parti, Qt::QueuedConnection);
    }

    void parti()
    {
        // Several queued calls and the timer may all arrive here; the first takes the job and the
        // others stop.
        if (!m_corsa)
            return;
        // The job moves to a local before it runs, because it may process events and the timer
        // could then call this method again. A moved-from std::function has no specified content,
        // hence the explicit reset. Once the job starts, nothing of this object is used.
        const std::function<void()> corsa = std::move(m_corsa);
        m_corsa = nullptr;
        deleteLater();
        // A window closed before its job began has no job any more.
        if (m_finestra->isVisible())
            corsa();
    }

    QWidget* m_finestra;
    std::function<void()> m_corsa;
};

} // namespace

void finestre::avviaQuandoEsposta(QWidget* finestra, std::function<void()> corsa)
{
    // No pointer is kept: the object belongs to `finestra` and deletes itself when its turn has
    // come.
    new AttesaEsposizione(finestra, std::move(corsa));
}

void FinestraModale::avviaQuandoEsposta(std::function<void()> corsa)
{
    finestre::avviaQuandoEsposta(this, std::move(corsa));
}

void FinestraModale::nascondiFineCorsa()
{
    // Without a parent there is no window to hand the keyboard to; a hidden or minimized owner is
    // left as it is.
    QWidget* sotto = parentWidget() ? parentWidget()->window() : nullptr;
    hide();
    if (sotto && sotto->isVisible() && !sotto->isMinimized())
        sotto->activateWindow();
}
