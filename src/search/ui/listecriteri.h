#pragma once
// The criteria controls of a search window, tied to its criteria (search/criteribase.h):
// each list's pick, typing and leaving, the date box's leaving, and Enter on any
// criterion. After every user action the window's `aggiorna` shows the criteria again.
//
// Enter searches with what the controls hold: a text typed into a list is searched as
// typed (a brand pattern, a substitute name). Only a list given a guard, and only when
// the focus really leaves it, puts back a text that names no entry.
//
//   m_liste = new ListeCriteri(criteri, [this] { aggiornaCriteri(); }, this);
//   m_liste->lista(CMarche, criteri.marche, ListeCriteri::Guardia);
//   m_liste->data(DAData);
//   m_liste->invioSu({CMarche, DAData, Novita});
//   m_liste->cercaCon(PRicerca, [this] { PRicerca_Click(); });   // Enter: search

#include "core/ui/combocriterio.h"
#include "search/criteribase.h"

#include <QObject>
#include <QVector>

#include <functional>
#include <initializer_list>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QLineEdit;

namespace ricerca::ui {

class ListeCriteri : public QObject {
    Q_OBJECT
public:
    ListeCriteri(CriteriBase& criteri, std::function<void()> aggiorna, QObject* parent);

    // What leaving a list does with a typed text that names no entry.
    enum Uscita {
        Resta,   // it stays, and the search takes it as it is
        Guardia, // the first entry is selected instead (an empty list only loses its text)
    };
    // Ties `combo` to `lista`: the user's pick, typing and leaving reach the criteria.
    void lista(ComboCriterio* combo, ListaCriterio& lista, Uscita uscita);
    // Leaving the date box with a text that is no date empties it.
    void data(QLineEdit* campo);
    // Enter on these controls; nothing is checked or put back first.
    void invioSu(std::initializer_list<QWidget*> controlli);
    void invioSu(QWidget* controllo) { invioSu({controllo}); }
    // What Enter does: `cerca` while the search button `pulsante` is enabled.
    void cercaCon(QPushButton* pulsante, std::function<void()> cerca);

    // Shows every list as the criteria hold it.
    void mostra();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    CriteriBase& m_criteri;
    std::function<void()> m_aggiorna;
    QVector<QPair<ComboCriterio*, ListaCriterio*>> m_liste;
    QLineEdit* m_data = nullptr;
    TastoInvio* m_invio;
    QPushButton* m_pulsante = nullptr;
    std::function<void()> m_cerca;
};

// A text field and a tick box shown as the criteria hold them, raising nothing.
void mostraCampo(QLineEdit* campo, const CampoCriterio& c);
void mostraSpunta(QCheckBox* box, bool spuntata, bool abilitata);
// The please-wait notices, shown and painted at once before a search runs.
void mostraAttesa(QLabel* ricerca, QLabel* attendere);
// The criteria panel FSx at `t` (twips): light grey under its background picture.
QFrame* pannelloCriteri(QWidget* finestra, const QRect& t);
// A push button named `nome` at `t` (twips), with the pointing hand.
QPushButton* pulsante(QWidget* padre, const char* nome, const QRect& t);
// A search window's background: light grey under a picture of `dimensione` pixels.
void dipingiFinestra(QWidget* finestra, QSize dimensione);

} // namespace ricerca::ui
