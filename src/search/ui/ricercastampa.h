#pragma once
// `RicercaStampa`: the print selection, a child window of the main window. The user
// chooses which key blanks a printed catalogue holds; the search shows them five at a
// time with their detail and substitute brands, and the print hands the three print
// queries of that search to the print-layout dialog.
//
// The criteria live in ricerca::CriteriStampa; the window mirrors them in its controls
// and forwards the user's actions there. Only the user's picks, clicks and edits reach
// the rules (search/ui/listecriteri.h); the controls are refreshed under signal blockers.

#include "core/ui/childwindow.h"
#include "platform/engine.h"
#include "search/criteristampa.h"
#include "search/ui/componenti.h"
#include "search/ui/listecriteri.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class RicercaStampa : public ChildWindow {
    Q_OBJECT
public:
    explicit RicercaStampa(QWidget* parent = nullptr);
    ~RicercaStampa() override;

    void activate() override;

    // --- Public behaviour other windows and tests reach ---
    void PRicerca_Click();
    void PStampa_Click();
    void PReset_Click();
    void AbilitaCriteri();
    // Builds the three print queries from the criteria, opens the on-screen result and
    // shows its first page, or text 73 when it has no rows.
    void CostruisciQueryStampa();
    void MostraPagina();
    // The jump arrow k of the substitute list: selects its brand and searches again.
    void ImgFreccia_Click(int k);

    // --- Controls ---
    QFrame* FSx = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    ComboCriterio* CCategorie = nullptr;
    ComboCriterio* CMarche = nullptr;
    ComboCriterio* CMarcheAuto = nullptr;
    ComboCriterio* CPaesi = nullptr;
    QCheckBox* Transponder = nullptr;
    ComboCriterio* CTransponder = nullptr;
    QLineEdit* DAData = nullptr;
    QCheckBox* Novita = nullptr;
    QPushButton* PRicerca = nullptr;
    QPushButton* PStampa = nullptr;
    QPushButton* PReset = nullptr;
    QLabel* lblTitolo = nullptr;
    QLabel* lblCriteri = nullptr;
    QLabel* lblSostitutive = nullptr;
    QLabel* LRicerca = nullptr;
    QLabel* LAttendere = nullptr;
    ricerca::ui::StrisciaRisultati* FThumb = nullptr;
    ricerca::ui::PannelloDettaglio* FDettaglio = nullptr;
    ricerca::ui::PannelloSostitutive* F2 = nullptr;

    // --- State ---
    ricerca::CriteriStampa criteri;
    std::unique_ptr<db::Database> dbRicerca;
    std::unique_ptr<db::Recordset> rsRisultati;
    int righeRisultato = 0;
    qint16 PaginaCorrente = 0;
    // The texts of the last search; a print always uses these.
    QString QuerySQL;
    QString QuerySQL2;
    QString QuerySQL_Trans;
    bool categoriaVeicolo = false; // the last search named category 2, 7 or 8

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void creaControlli();
    void impostaTesti();
    // Shows the criteria as they stand in `criteri`.
    void aggiornaCriteri();
    void miniatura(int i);
    db::Database* riapri();

    std::unique_ptr<db::Database> m_dbRisultati; // keeps the on-screen result readable
    ricerca::ui::ListeCriteri* m_liste = nullptr;
};
