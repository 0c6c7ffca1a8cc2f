#include "core/ui/finestre.h"

#include "core/ui/sostituti.h"

#include <QApplication>
#include <QHash>
#include <QPointer>

namespace finestre {

namespace {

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
    std::function<void(QDialog*)> esecutore;
};

Registro& reg()
{
    static Registro r;
    return r;
}

} // namespace

void registraModale(const QString& nome, std::function<FinestraModale*()> fabbrica)
{
    reg().fabbricheModali.insert(nome, std::move(fabbrica));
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
        const auto f = r.fabbricheModali.value(nome);
        p = f ? f() : new SostitutoModale(nome);
    }
    return p;
}

GeneraBase* genera()
{
    auto& r = reg();
    if (!r.genera)
        r.genera = r.fabbricaGenera ? r.fabbricaGenera() : new SostitutoGenera;
    return r.genera;
}

FrmComparativi2Base* comparativi2()
{
    auto& r = reg();
    if (!r.comparativi2)
        r.comparativi2 = r.fabbricaComparativi2 ? r.fabbricaComparativi2() : new SostitutoComparativi2;
    return r.comparativi2;
}

FrmStampaAccessoriBase* stampaAccessori()
{
    auto& r = reg();
    if (!r.stampaAccessori)
        r.stampaAccessori =
            r.fabbricaStampaAccessori ? r.fabbricaStampaAccessori() : new SostitutoStampaAccessori;
    return r.stampaAccessori;
}

void impostaAreaClient(QWidget* area) { reg().areaClient = area; }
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
        else if (nome == QLatin1String(RicercaAccessori))
            w = new SostitutoRicercaAccessori(area);
        else
            w = new SostitutoFiglia(nome, area);
        w->hide();
        p = w;
    }
    return p;
}

FrmRicercaAccessoriBase* ricercaAccessori()
{
    return qobject_cast<FrmRicercaAccessoriBase*>(figlia(QString::fromLatin1(RicercaAccessori)));
}

void nascondiFiglia(const char* nome)
{
    ChildWindow* w = figlia(QString::fromLatin1(nome));
    if (!w)
        return;
    if (w->isVisible())
        w->deactivate();
    w->hide();
}

void nascondiRicerche()
{
    nascondiFiglia(Ricerca);
    nascondiFiglia(RicercaStampa);
    QCoreApplication::processEvents();
}

void impostaSelettore(std::function<void(const QString&)> selettore) { reg().selettore = std::move(selettore); }

void mostraFiglia(const QString& nome)
{
    if (reg().selettore)
        reg().selettore(nome);
}

void impostaEsecutoreModale(std::function<void(QDialog*)> esecutore)
{
    reg().esecutore = std::move(esecutore);
}

namespace {

QWidget* finestraPrincipale()
{
    QWidget* area = reg().areaClient;
    return area ? area->window() : nullptr;
}

} // namespace

QWidget* proprietario()
{
    QWidget* modale = QApplication::activeModalWidget();
    if (modale && modale->isVisible())
        return modale;
    if (QWidget* p = finestraPrincipale())
        return p;
    return QApplication::activeWindow();
}

void legaAlProprietario(QWidget* finestra, QWidget* owner)
{
    if (!finestra || !finestra->isWindow())
        return;
    const Qt::WindowFlags flags = finestra->windowFlags() & ~Qt::WindowMinimizeButtonHint;
    if (!finestra->parentWidget()) {
        QWidget* p = owner ? owner : finestraPrincipale();
        if (p && p != finestra && !finestra->isAncestorOf(p))
            finestra->setParent(p, flags);
    }
    if (finestra->windowFlags() != flags)
        finestra->setWindowFlags(flags);
}

void eseguiModale(QDialog* finestra)
{
    if (!finestra)
        return;
    legaAlProprietario(finestra);
    if (reg().esecutore)
        reg().esecutore(finestra);
    else
        finestra->exec();
}

void annotaModale(QDialog* finestra)
{
    if (finestra && reg().esecutore)
        reg().esecutore(finestra);
}

void azzera()
{
    auto& r = reg();
    for (auto& p : r.modali)
        delete p.data();
    r.modali.clear();
    r.fabbricheModali.clear();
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
