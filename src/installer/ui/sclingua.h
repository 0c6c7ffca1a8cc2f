#pragma once
// `ScLingua`: the installation launcher's window. Five language rows (flag and
// caption) start that language's setup; the reader section, when the mouse is over
// it, opens the panel `FPDF` whose flags start the PDF reader's installers. The row
// highlight `RetSel` and the reader highlight `RetSel2` follow the mouse. Closing the
// window runs the permission step.
//
// objectNames: ImgITA ImgENG ImgTED ImgSPA ImgFRA, LITA LENG LTED LSPA LFRA, RetSel,
// ImgPDF, FPDF, ImgPDFITA ImgPDFENG ImgPDFTED ImgPDFSPA ImgPDFFRA, RetSel2.

#include "installer/ambiente.h"
#include "installer/lanciatore.h"

#include <QVector>
#include <QWidget>

class QFrame;
class QLabel;

namespace installer {

class ScLingua : public QWidget {
    Q_OBJECT
public:
    ScLingua(const QString& cartellaSupporto, const Ambiente& ambiente, QWidget* parent = nullptr);

    QVector<QLabel*> ImgLingua; // ImgITA ... ImgFRA
    QVector<QLabel*> LLingua;   // LITA ... LFRA
    QFrame* RetSel = nullptr;
    QWidget* ImgPDF = nullptr;
    QFrame* FPDF = nullptr;
    QVector<QLabel*> ImgPDFLingua; // ImgPDFITA ... ImgPDFFRA
    QFrame* RetSel2 = nullptr;

    // The last computed highlight places (twips).
    int TopSelezione = 0;
    int LeftSelezione = 0;

    Lanciatore lanciatore;

    // Event handlers, by row index (0 = ITA ... 4 = FRA).
    void ImgLingua_MouseMove(int indice); // also for the row's caption
    void ImgLingua_Click(int indice);     // also for the row's caption
    void ImgPDFLingua_MouseMove(int indice);
    void ImgPDFLingua_Click(int indice);
    void Form_MouseMove();
    void FPDF_MouseMove();
    void ImgPDF_MouseMove();
    void Form_Unload();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    int topRetSel_ = 0; // twips
    int leftRetSel2_ = 0;
    bool scaricata_ = false;
};

} // namespace installer
