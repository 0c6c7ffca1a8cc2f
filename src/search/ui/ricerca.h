#pragma once
// `Ricerca`: the key search, a child window of the main window.
//
// The criteria live in ricerca::Criteri; the window mirrors them in its controls and
// forwards the user's actions there, so every cascade runs the same way whether the
// user or the code made the change. Qt's own signals that fire on changes made by code
// (a first addItem selecting item 0, setChecked emitting toggled) are never used for
// the criteria: only the user's picks, clicks and edits reach the rules (the lists are
// ComboCriterio, search/ui/listecriteri.h), and the controls are refreshed under
// signal blockers.

#include "core/ui/childwindow.h"
#include "platform/engine.h"
#include "search/criteri.h"
#include "search/ui/componenti.h"
#include "search/ui/listecriteri.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class Ricerca : public ChildWindow {
    Q_OBJECT
public:
    explicit Ricerca(QWidget* parent = nullptr);
    ~Ricerca() override;

    void activate() override;
    void deactivate() override;

    // --- Public behaviour other windows and tests reach ---
    void PRicerca_Click();
    void PReset_Click();
    void PLista_Click();
    void PTutti_Click();
    void PNessuno_Click();
    void MostraPagina();
    void AbilitaCriteri();
    // The jump arrow k of the substitute panel: selects its brand and searches again.
    void ImgFreccia_Click(int k);

    // --- Controls ---
    QFrame* FSx = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr,
           *Label11 = nullptr;
    ComboCriterio* CCategorie = nullptr;
    ComboCriterio* CMarche = nullptr;
    ComboCriterio* CMarcheAuto = nullptr;
    ComboCriterio* CModAuto = nullptr;
    QLineEdit* DAData = nullptr;
    QCheckBox* Novita = nullptr;
    QLineEdit* Codice = nullptr;
    QLineEdit* Comparativo = nullptr;
    QRadioButton* OPZCompleto = nullptr;
    QRadioButton* OPZParziale = nullptr;
    QPushButton* PRicerca = nullptr;
    QPushButton* PReset = nullptr;
    QPushButton* PTutti = nullptr;
    QPushButton* PNessuno = nullptr;
    QPushButton* PLista = nullptr;
    QLabel* lblTitolo = nullptr;
    QLabel* lblCriteri = nullptr;
    QLabel* lblSostitutive = nullptr;
    QLabel* lblComparativi = nullptr;
    QLabel* LRicerca = nullptr;
    QLabel* LAttendere = nullptr;
    ricerca::ui::StrisciaRisultati* FThumb = nullptr;
    ricerca::ui::PannelloDettaglio* FDettaglio = nullptr;
    ricerca::ui::PannelloSostitutive* FSost = nullptr;
    ricerca::ui::PannelloComparativi* FComp = nullptr;

    // --- State ---
    ricerca::Criteri criteri;
    std::unique_ptr<db::Database> dbRicerca;
    db::Fault erroreApertura; // why dbRicerca could not be opened
    std::unique_ptr<db::Recordset> rsRisultati;
    int righeRisultato = 0;
    qint16 PaginaCorrente = 0;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void creaControlli();
    void impostaTesti();
    // Shows the criteria as they stand in `criteri`.
    void aggiornaCriteri();
    void CercaProdotti();
    void miniatura(int i);
    // Tick all or none: every row of the result, and the enabled boxes of the page.
    void spuntaTutte(bool spuntate);

    ricerca::ui::ListeCriteri* m_liste = nullptr;
};
