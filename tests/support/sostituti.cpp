#include "support/sostituti.h"

SostitutoGenera::SostitutoGenera(QWidget* parent) : GeneraBase(parent) { setObjectName(QStringLiteral("Genera")); }

void SostitutoGenera::OpenForm(qint16 parTipo)
{
    // Runs before the record is made, so the record holds the members as they stand after this
    // call. Carb and parTipo are stored as int, the type a test reads back.
    finestre::nascondiRicerche();
    consegne.push_back({QStringLiteral("OpenForm"),
                        {{QStringLiteral("SoloTransponder"), SoloTransponder},
                         {QStringLiteral("QuerySQL"), QuerySQL},
                         {QStringLiteral("QuerySQL2"), QuerySQL2},
                         {QStringLiteral("QuerySQL_Trans"), QuerySQL_Trans},
                         {QStringLiteral("NomePDF"), NomePDF},
                         {QStringLiteral("Carb"), int(Carb)},
                         {QStringLiteral("parTipo"), int(parTipo)}}});
}

SostitutoComparativi2::SostitutoComparativi2(QWidget* parent) : FrmComparativi2Base(parent)
{
    setObjectName(QStringLiteral("frmComparativi2"));
}

void SostitutoComparativi2::Activate()
{
    consegne.push_back({QStringLiteral("Activate"),
                        {{QStringLiteral("Carb"), int(Carb)},
                         {QStringLiteral("QuerySQL"), QuerySQL},
                         {QStringLiteral("QuerySQL2"), QuerySQL2},
                         {QStringLiteral("QuerySQL_Trans"), QuerySQL_Trans},
                         {QStringLiteral("NomePDF"), NomePDF}}});
}

SostitutoStampaAccessori::SostitutoStampaAccessori(QWidget* parent) : FrmStampaAccessoriBase(parent)
{
    setObjectName(QStringLiteral("frmStampaAccessori"));
}

void SostitutoStampaAccessori::mostraModale()
{
    consegne.push_back({QStringLiteral("mostraModale"),
                        {{QStringLiteral("SQL"), SQL}, {QStringLiteral("CatalogueType"), CatalogueType}}});
    // Comes after the push, so anything that runs inside this call already finds the record in
    // consegne.
    finestre::annotaModale(this);
}

SostitutoModale::SostitutoModale(const QString& nome, QWidget* parent) : FinestraModale(parent) { setObjectName(nome); }

void SostitutoModale::mostraModale()
{
    consegne.push_back({QStringLiteral("mostraModale"), {}});
    finestre::annotaModale(this);
}

SostitutoFiglia::SostitutoFiglia(const QString& nome, QWidget* parent) : ChildWindow(parent) { setObjectName(nome); }

void SostitutoFiglia::activate() { consegne.push_back({QStringLiteral("activate"), {}}); }
void SostitutoFiglia::deactivate() { consegne.push_back({QStringLiteral("deactivate"), {}}); }

SostitutoRicercaAccessori::SostitutoRicercaAccessori(QWidget* parent) : FrmRicercaAccessoriBase(parent)
{
    setObjectName(QStringLiteral("frmRicercaAccessori"));
}

void SostitutoRicercaAccessori::activate()
{
    consegne.push_back({QStringLiteral("activate"),
                        {{QStringLiteral("SrcProfilo"), SrcProfilo},
                         {QStringLiteral("SrcDuplicatrice"), SrcDuplicatrice},
                         {QStringLiteral("SrcMarca"), SrcMarca}}});
}

void SostitutoRicercaAccessori::deactivate()
{
    // The record carries no values: what was handed over is in the earlier activate record, which
    // the clearing below does not touch.
    consegne.push_back({QStringLiteral("deactivate"), {}});
    SrcProfilo.clear();
    SrcDuplicatrice.clear();
    SrcMarca.clear();
}

// Compares names exactly, case included. Only the accessory search and the three child windows
// receive padre; the others are created without a parent.
QWidget* sostituti::crea(const QString& nome, QWidget* padre)
{
    if (nome == QLatin1String("Genera"))
        return new SostitutoGenera;
    if (nome == QLatin1String("frmComparativi2"))
        return new SostitutoComparativi2;
    if (nome == QLatin1String("frmStampaAccessori"))
        return new SostitutoStampaAccessori;
    if (nome == QLatin1String(finestre::RicercaAccessori))
        return new SostitutoRicercaAccessori(padre);
    for (const char* figlia : {finestre::Ricerca, finestre::RicercaStampa, finestre::ListaPers})
        if (nome == QLatin1String(figlia))
            return new SostitutoFiglia(nome, padre);
    return new SostitutoModale(nome);
}
