#pragma once
// Stand-ins for the windows of subsystems whose real window a test does not register:
// each records what it was handed (the members at the moment of the call, and the call)
// and shows nothing. Tests read `consegne`. SeamsDiProva installs them as the registry's
// answer for a window nobody registered; the programs never carry them.

#include "core/ui/finestre.h"

#include <QVariantMap>
#include <QVector>

// One call received by a stand-in: its name ("OpenForm", "Activate", "mostraModale",
// "activate", "deactivate") and the members as they stood at that moment.
struct Consegna {
    QString chiamata;
    QVariantMap valori;
};

class SostitutoGenera : public GeneraBase {
    Q_OBJECT
public:
    explicit SostitutoGenera(QWidget* parent = nullptr);
    // Records SoloTransponder, QuerySQL, QuerySQL2, QuerySQL_Trans, NomePDF, Carb and parTipo.
    void OpenForm(qint16 parTipo) override;
    QVector<Consegna> consegne;
};

class SostitutoComparativi2 : public FrmComparativi2Base {
    Q_OBJECT
public:
    explicit SostitutoComparativi2(QWidget* parent = nullptr);
    // Records Carb, QuerySQL, QuerySQL2, QuerySQL_Trans and NomePDF.
    void Activate() override;
    QVector<Consegna> consegne;
};

class SostitutoStampaAccessori : public FrmStampaAccessoriBase {
    Q_OBJECT
public:
    explicit SostitutoStampaAccessori(QWidget* parent = nullptr);
    // Records SQL and CatalogueType.
    void mostraModale() override;
    QVector<Consegna> consegne;
};

// A modal dialog with no arguments (Sincronia, PSW, OpzioniConn, StampaPaese, frmScDuplicatrice).
class SostitutoModale : public FinestraModale {
    Q_OBJECT
public:
    explicit SostitutoModale(const QString& nome, QWidget* parent = nullptr);
    void mostraModale() override;
    QVector<Consegna> consegne;
};

// A child window of the main window (Ricerca, RicercaStampa, ListaPers).
class SostitutoFiglia : public ChildWindow {
    Q_OBJECT
public:
    explicit SostitutoFiglia(const QString& nome, QWidget* parent = nullptr);
    void activate() override;
    void deactivate() override;
    QVector<Consegna> consegne;
};

class SostitutoRicercaAccessori : public FrmRicercaAccessoriBase {
    Q_OBJECT
public:
    explicit SostitutoRicercaAccessori(QWidget* parent = nullptr);
    // Records SrcProfilo, SrcDuplicatrice and SrcMarca as handed over.
    void activate() override;
    // Empties the three hand-over values, as the real window does.
    void deactivate() override;
    QVector<Consegna> consegne;
};

namespace sostituti {
// Creates the stand-in for a window name (finestre::impostaFabbricaMancante).
QWidget* crea(const QString& nome, QWidget* padre);
} // namespace sostituti
