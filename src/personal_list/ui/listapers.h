#pragma once
// `ListaPers`: the personal list, a child window of the main window. It shows the list
// one page at a time (4 columns of cells under category and brand headers; each cell
// with the profile picture, the hook number and a tick) and offers the list's commands:
// tick all or none, delete the ticked entries, print them as a catalogue, start their
// key labels, enlarge a picture.
//
// Only the page on screen exists as controls: each move to another page removes the
// old page's controls and builds the new one. Control groups are vectors whose element
// k - 1 is element k of the group (cells and headers are numbered from 1); each control
// carries its group's name as objectName and its number in the property "Index".
//
// The main window's switcher calls activate() each time it shows the window: the list
// is read again and page 1 shown.

#include "core/ui/childwindow.h"
#include "personal_list/listapersonale.h"

#include <QVector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace listapers {

// The key labels' first dialog, shown modally with no arguments; the window that
// chooses the competitor firms registers under this name with finestre::registraModale.
inline constexpr const char* Comparativi = "Comparativi";

class Immagine;
class AreaPagina;

} // namespace listapers

class ListaPers : public ChildWindow {
    Q_OBJECT
public:
    explicit ListaPers(QWidget* parent = nullptr);
    ~ListaPers() override;

    // Activation: a connection of its own, the list read again, page 1.
    void activate() override;

    // --- Fixed controls ---
    QLabel* lblTitolo = nullptr;
    listapers::AreaPagina* FCentro = nullptr;
    listapers::Immagine* PSx = nullptr;
    listapers::Immagine* PDx = nullptr;
    QLabel* LPos[2] = {nullptr, nullptr};
    QFrame* Shape1 = nullptr;
    QPushButton* PElimina = nullptr;
    QPushButton* PTutti = nullptr;
    QPushButton* PNessuno = nullptr;
    QPushButton* PBindellini = nullptr;
    QPushButton* PStampa = nullptr;

    // --- The page's controls (element k of a group at index k - 1) ---
    QVector<QLabel*> Rettangolo;
    QVector<listapers::Immagine*> ImgP;
    QVector<QLabel*> LCMag;
    QVector<QLineEdit*> CMag;
    QVector<QCheckBox*> Check;
    QVector<QPushButton*> PCat;
    QVector<QPushButton*> PMar;

    // --- State ---
    int PaginaLista = 1;
    int NPagine = 0;
    int NCelle() const { return int(Check.size()); }
    int NCategorie() const { return int(PCat.size()); }
    int NMarche() const { return int(PMar.size()); }
    listapers::ListaPersonale& lista() { return m_lista; }
    // The picture file shown in cell k ("" when none could be loaded).
    QString fileImmagine(int k) const;

    // --- Event handlers ---
    void PSx_Click();
    void PDx_Click();
    void Check_Click(int k);
    void CMag_Change(int k);
    void PCat_Click(int n);
    void PMar_Click(int m);
    void PTutti_Click();
    void PNessuno_Click();
    void PElimina_Click();
    void PStampa_Click();
    void PBindellini_Click();
    void ImgP_DblClick(int k);

    // --- Paging ---
    void ContaPagine();
    void MostraPaginaLista();
    void ScaricaCelle();

private:
    // Tells the user about a fault of the catalogue file met by the last list step
    // (busy, damaged, a write refused), and about an entry changed elsewhere since the
    // list was read (the list was read again: the page is shown anew once the step's
    // handler is over); other failures stay silent as before.
    void segnalaGuasto();
    // Shows the page again from the list as read again after an entry changed elsewhere.
    void mostraListaRiletta();
    void Form_Load();
    void Didascalie();
    void AggiungiCategoria(int colonna, int riga, const QString& didascalia, const QVariant& idCategoria);
    void AggiungiMarca(int colonna, int riga, const QString& didascalia);
    void AggiungiProfilo(int colonna, int riga, const listapers::Voce& voce);
    QPushButton* nuovaIntestazione(const char* gruppo, int numero, const QColor& sfondo);
    static QString testoIntestazione(const QPushButton* b, const QString& testo);
    // The list entry cell k stands for.
    int voceCella(int k) const;
    void mostraPosizione();

    listapers::ListaPersonale m_lista;
    QVector<QString> m_fileImmagini;
    bool m_segnalando = false; // a fault is being told
    // The cells on show stand for a list read before the last one: they store nothing
    // until the page is built again (their cell numbers would reach other entries).
    bool m_celleVecchie = false;
    bool m_riletturaAttesa = false; // mostraListaRiletta is queued
};
