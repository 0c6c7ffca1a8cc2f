#pragma once
// Parts shared by the key search and the print selection: the result strip, the
// product detail panel and the substitute-brand list; and the search window's
// cross-reference panel. Each control is a member whose objectName is its name; the
// elements of a group of like controls share the group's name and carry their index in
// the property "Index".

#include "platform/engine.h"
#include "search/dettaglio.h"
#include "search/geometria.h"
#include "search/pannelli.h"
#include "search/risultati.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QVector>

#include <array>
#include <functional>

class QCheckBox;
class QListWidget;
class QScrollBar;

namespace ricerca::ui {

// The substitute panel's jump arrow, drawn at run time (the shaded backgrounds and the
// page arrows come from core/ui/grafica.h).
QPixmap frecciaSostituto();

// A label named `nome` at `t` (twips).
QLabel* etichetta(QWidget* padre, const char* nome, const QRect& t, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter);

// A picture control: shows a pixmap scaled to its own size and answers clicks.
class Immagine : public QLabel {
    Q_OBJECT
public:
    explicit Immagine(QWidget* parent = nullptr);
    void impostaImmagine(const QPixmap& p); // a null pixmap empties the control
    bool vuota() const { return m_pixmap.isNull(); }
    QPixmap immagine() const { return m_pixmap; }
signals:
    void cliccata();
    void doppioClic();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void aggiorna();
    QPixmap m_pixmap;
};

// FThumb: five columns of results with their page counter and arrows.
class StrisciaRisultati : public QFrame {
    Q_OBJECT
public:
    // The search window has tick boxes and a band from 870 twips; the print selection
    // neither ticks nor starts the band before 780.
    StrisciaRisultati(const geometria::Striscia& g, bool conSpunte, QWidget* parent = nullptr);

    // Draws one page: thumbnails (blank.JPG when missing), brands, codes, ticks,
    // columns spread across the band, counter and arrows.
    void mostra(const Pagina& pagina);
    // Hides the five columns and both arrows.
    void nascondiColonne();

    std::array<Immagine*, 5> ImgP{};
    std::array<QLabel*, 5> LMarca{};
    std::array<QLabel*, 5> LProf{};
    std::array<QCheckBox*, 5> CheckL{}; // null in the print selection
    std::array<QLabel*, 2> LPos{};
    Immagine* PSx = nullptr;
    Immagine* PDx = nullptr;
    // Key of the result in each column (for its tick).
    std::array<qint64, 5> chiavi{};

signals:
    void miniatura(int indice);
    void spunta(int indice, bool spuntata);
    void indietro();
    void avanti();

private:
    geometria::Striscia m_g;
};

// FDettaglio: one product in full.
class PannelloDettaglio : public QFrame {
    Q_OBJECT
public:
    explicit PannelloDettaglio(QWidget* parent = nullptr);

    // Fills the panel for a profile in a category from `db` and shows it.
    void MostraDettaglio(db::Database& db, const QString& profilo, qint64 idCategoria);
    // Captions from the text table (every filling sets them again).
    void impostaTesti();

    QFrame* FImgChiave = nullptr;
    Immagine* ImgFront = nullptr;
    Immagine* ImgProf = nullptr;
    QLabel* LNew = nullptr;
    QLabel *LDettCodice = nullptr, *ValDettCodice = nullptr;
    QLabel *LDettGancio = nullptr, *ValDettGancio = nullptr;
    QLabel *LDettMarca = nullptr, *ValDettMarca = nullptr;
    QLabel *LDettCategoria = nullptr, *ValDettCategoria = nullptr;
    QLabel* LDettMarcheAuto = nullptr;
    QListWidget* ListMarcheAuto = nullptr;
    QLabel* LDettDuplicatrici = nullptr;
    QListWidget* ListDuplicatrici = nullptr;

    // Double click on the profile picture: the zoom of \Img\Profili\<code>.jpg.
    void zoom();
    // Double click on a machine: hands the product over to the accessory search when
    // it has a row for it. True when handed over.
    bool consegnaAccessori(const QString& duplicatrice);
};

// A scrolled list whose rows are labels created for one build and removed before the
// next; the content box moves by whole rows and its background stays in place.
class ElencoScorrevole : public QFrame {
    Q_OBJECT
public:
    // Names: the outer box, the viewport (empty: none), the scroll bar, the content
    // box and its background picture.
    ElencoScorrevole(const char* esterno, const char* vista, const char* barra, const char* contenuto,
                     const char* sfondo, int larghezza, int altezzaVisibile, QColor colore, QWidget* parent);
    QFrame* vista = nullptr; // viewport (the outer box itself when it has none)
    QScrollBar* barra = nullptr;
    QFrame* contenuto = nullptr;
    QLabel* immagineSfondo = nullptr;
    int altezzaVisibile = 0;
    // Shows the bar with this maximum and the content at this height, or hides it.
    void impostaBarra(bool mostra, int massimo, int altezzaContenuto);
    void scorri(int valore);
};

// FSost (search window) or F2 (print selection): brands with their substitute names
// and the jump arrows.
class PannelloSostitutive : public ElencoScorrevole {
    Q_OBJECT
public:
    // `stampa`: the print selection's list F2 (content F1, visible height 5415).
    PannelloSostitutive(bool stampa, QWidget* parent = nullptr);

    // Draws the list from a brand query (MostraSostitutive) and shows the panel.
    void MostraSostitutive(db::Database& db, const QString& sqlMarche, bool inverso, const QVariant& idCategoria);
    // Every arrow on screen, the template included, stops answering.
    void disabilitaFrecce();
    // The template answers again; arrows created afterwards copy it.
    void abilitaModello();
    // Loads FRECCIA.GIF of the picture folder into the template (the built-in arrow
    // stays when it cannot be loaded).
    void caricaFreccia();

    QLabel* MGrassetto0 = nullptr;
    QLabel* MNormale0 = nullptr;
    Immagine* ImgFreccia0 = nullptr;
    QVector<QLabel*> MGrassetto; // elements 1.. of the current build
    QVector<QLabel*> MNormale;
    QVector<Immagine*> ImgFreccia;
    QStringList Sostitutive = QStringList(MaxFrecce + 1, QString());
    qint16 NumGrassetto = 1, NumNormale = 1, NumFrecce = 1;

signals:
    // Arrow k was clicked; its target (empty when it has none).
    void freccia(int k, const QString& bersaglio);

private:
    void svuota();
};

// FComp: the competitor firms and codes of the product shown in the detail panel.
class PannelloComparativi : public ElencoScorrevole {
    Q_OBJECT
public:
    explicit PannelloComparativi(QWidget* parent = nullptr);
    void MostraComparativi(db::Database& db, const QString& codice);

    QLabel* LDitta0 = nullptr;
    QLabel* LCod0 = nullptr;
    QVector<QLabel*> LDitta;
    QVector<QLabel*> LCod;
    qint16 NumDitte = 0, NumCodComp = 0;
};

// Places a widget from a twips rect.
void colloca(QWidget* w, const QRect& twips);
// The window font (Verdana, DejaVu Sans standing in) at a point size.
QFont carattere(double punti, bool grassetto = false, bool corsivo = false);

} // namespace ricerca::ui
