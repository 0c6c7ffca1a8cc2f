#pragma once
// `FrmMain`: the updater's window and its update run in three phases:
//   1 ask the update page (POST Update.asp); the reply is saved as Temp/Update.txt;
//   2 read the manifest, confirm with FrmMessage (release notes, size), download each
//     listed file into the Temp folder;
//   3 install: unpack the "ZIP" files, put each target in place (backup when asked) or
//     merge a database's structure, record the new release, start the main program.
// EseguiFase() performs the next step each time it is called: by PUpdate (at load in
// automatic mode) and by the HTTP client after each completed transfer.
//
// Controls (objectName = documented name), placed in twips:
//   LMsg status text, PicStatus percentage bar, PBar progress numbers, PUpdate,
//   PAnnulla, PChiudi.
//
// Install (updater/installazione.h): nothing is installed unless every download is
// complete and as long as the manifest says; when any unpacking, backup, copy or merge
// fails, a destination is refused, a listed file is missing or the disk is full (text 21
// beside text 20), or nothing at all was installed, the install is undone from its
// journal, the release is not recorded, text 20 is shown instead of text 4, and the
// main program is started on the old release. When even the undo leaves a file as it
// should not be, text 24 is shown instead and nothing is started: the journal and the
// Temp folder stay for the next start. Targets in the Windows system folders are
// skipped.

#include "updater/clientehttp.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;

namespace updater {

class FrmMessage;

class FrmMain : public QWidget {
    Q_OBJECT
public:
    // What an archive may unpack to, at most, as a multiple of its size.
    static constexpr qint64 kEspansioneMassima = 200;

    explicit FrmMain(QWidget* parent = nullptr);
    ~FrmMain() override;

    // The window's Load: caption, button texts; in automatic mode PUpdate is hidden and
    // the run starts at once. Called once by the program before the window is shown.
    void Form_Load();

    void EseguiFase();

    int FaseAggiornamento = 0;
    // IndiceFile, DimensioneTotale and ByteScaricati are kept by the HTTP client, which
    // reads and advances them (Winsock().IndiceFile ...).
    QStringList TestiStato = {QString(), QString(), QString()}; // elements 1 and 2 used

    ClienteHttp& Winsock() { return winsock_; }
    FrmMessage* frmMessage();

    // Button handlers, also driven by tests.
    void PUpdate_Click();
    void PAnnulla_Click();
    void PChiudi_Click();

    // The last drawn progress picture (PicStatus).
    const QImage& immagineStato() const { return stato_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void fase1();
    void fase2Manifesto();
    void fase2File();
    void fase3();
    // Text 30 (a download failed: nothing installed), and beside it text 21 when the disk
    // was full.
    static QString testoFallimento(bool spazio);
    void connetti();
    void completato();
    void fallito(int testo);
    void avanzamento(qint64 scaricati, qint64 totale);
    void disegna(double percentuale);
    void pulisciStato();
    void aggiornaPulsanti(bool occupato);
    void termina();

    ClienteHttp winsock_;
    QLabel* LMsg;
    QLabel* PicStatus;
    QLabel* PBar;
    QPushButton* PUpdate;
    QPushButton* PAnnulla;
    QPushButton* PChiudi;
    QImage stato_;
    FrmMessage* frmMessage_ = nullptr;
    bool finito_ = false;
};

} // namespace updater
