#pragma once
// `frmRicercaAccessori`: the accessory search, a child window of the main window.
//
// The criteria column lives in accessori::CriteriAccessori; the window mirrors it in
// its controls and forwards the user's choices there, so every cascade runs the same
// way whether the user or the code made the choice. Qt's signals that fire on changes
// made by code are never used for the criteria: only the user's `activated` and
// `textEdited` reach the rules, and the controls are refreshed under signal blockers.
//
// Controls carry their documented objectNames; the elements of a set of like controls
// (ImgP, LMarca, LProf, LPos, FDettaglio, ImgKitOpz, LineSep, ImgGrChiave, LGrChiave)
// share the set's name and carry their index in the property "Index". The detail
// panel's boxes and everything inside them measure in pixels; the rest in twips.

#include "accessories/criteriaccessori.h"
#include "accessories/dettaglioaccessori.h"
#include "accessories/risultatiaccessori.h"
#include "core/ui/finestre.h"
#include "platform/engine.h"

#include <QLabel>
#include <QPixmap>
#include <QVector>

#include <array>
#include <memory>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace accessori::ui {

// A picture control: shows its picture stretched to its own size and answers clicks.
class Immagine : public QLabel {
    Q_OBJECT
public:
    explicit Immagine(QWidget* parent = nullptr);
    // A null pixmap leaves the control empty.
    void impostaImmagine(const QPixmap& p);
    bool vuota() const { return m_pixmap.isNull(); }
    QPixmap immagine() const { return m_pixmap; }
signals:
    void cliccata();

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    QPixmap m_pixmap;
};

// A picture file read whatever its extension says; null when missing or unreadable.
QPixmap leggiImmagine(const QString& file);

} // namespace accessori::ui

class FrmRicercaAccessori : public FrmRicercaAccessoriBase {
    Q_OBJECT
public:
    explicit FrmRicercaAccessori(QWidget* parent = nullptr);
    ~FrmRicercaAccessori() override;

    void activate() override;
    void deactivate() override;

    // --- Public behaviour ---
    void EseguiRicerca();
    void MostraPaginaAccessori();
    void RicercaCodice();
    void ResetCriteri();
    void MostraDettaglioAccessori(const QString& identificativo, const QString& profilo);
    void PRicerca_Click();
    void PSx_Click();
    void PDx_Click();
    void ImgP_Click(int i);
    // The scroll bar's value moves the canvas.
    void VSDett_Change(int valore);

    // --- Controls ---
    QLabel* lblTitolo = nullptr;
    QLabel* lblCriteri = nullptr;
    QFrame* FSx = nullptr;
    QLabel *LCCategorie = nullptr, *LCTipoRicerca = nullptr, *LCMarcheAuto = nullptr, *LCMarche = nullptr,
           *LCSistemi = nullptr, *LCDuplicatrici = nullptr, *LCodice = nullptr, *LComparativo = nullptr;
    QComboBox *CCategorie = nullptr, *CTipoRicerca = nullptr, *CMarcheAuto = nullptr, *CMarche = nullptr,
              *CSistemi = nullptr, *CDuplicatrici = nullptr;
    QLineEdit* Codice = nullptr;
    QLineEdit* Comparativo = nullptr;
    QPushButton* PRicerca = nullptr;
    QPushButton* PReset = nullptr;

    QFrame* FThumb = nullptr;
    std::array<accessori::ui::Immagine*, 5> ImgP{};
    std::array<QLabel*, 5> LMarca{};
    std::array<QLabel*, 5> LProf{};
    std::array<QLabel*, 2> LPos{};
    accessori::ui::Immagine* PSx = nullptr;
    accessori::ui::Immagine* PDx = nullptr;

    // FDettaglio(0) canvas, (1) viewport, (2) frame.
    std::array<QFrame*, 3> FDettaglio{};
    QScrollBar* VSDett = nullptr;
    QFrame* LineVert = nullptr;
    // Element sets: element 0 always exists; the others are created for one detail.
    QVector<accessori::ui::Immagine*> ImgKitOpz;
    QVector<QFrame*> LineSep;
    QVector<accessori::ui::Immagine*> ImgGrChiave;
    QVector<QLabel*> LGrChiave;

    // --- State ---
    accessori::CriteriAccessori criteri;
    qint16 PaginaCorrente = 0;
    // The window's connection, from activation to deactivation: the criteria lists, the
    // searches, their result set and the detail read it.
    std::unique_ptr<db::Database> dbAccessori;
    std::unique_ptr<db::Recordset> rsRisultati;
    int righeRisultati = 0;
    QString SQLRicerca;
    bool risultatiMacchine = false; // the last search was a machine search

    // Shows the criteria as they stand in `criteri`.
    void aggiornaCriteri();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void creaControlli();
    void creaStriscia();
    void creaDettaglio();
    void impostaTesti();
    void nascondiRisultati();
    void nascondiSlot(int da = 0);
    template <class T> void ScaricaControlli(QVector<T*>& elementi, QVector<T*>& riserva);
    template <class T> static T* riprendi(QVector<T*>& riserva, int i);
    void svuotaDettaglio();
    void mostraTela(const accessori::LayoutDettaglio& l);
    accessori::ui::Immagine* nuovoKit(int i);
    QFrame* nuovaSeparazione(int i);
    accessori::ui::Immagine* nuovoGruppo(int i);
    QLabel* nuovaTestata(int i);
    // Elements of an earlier detail, hidden and kept for the next one: building a detail's
    // widgets anew costs more than the search that fills them.
    QVector<accessori::ui::Immagine*> riservaKit;
    QVector<QFrame*> riservaSep;
    QVector<accessori::ui::Immagine*> riservaGruppi;
    QVector<QLabel*> riservaTestate;
};
