// The main window with scripted answers: each print command's checks in order and its
// hand-off, the switcher, the enabled-state rules and the update command's choice.

#include "core/modulomain.h"
#include "core/testi.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "platform/shell.h"
#include "support/scripted_catalogo.h"
#include "support/scripted_seams.h"
#include "support/sostituti.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>

using seams::Risposta;

namespace {

// Serves three ends: the reader that init announces, the value put back into PercorsoAcrobat in
// pdfChecks, and the program that readerCommands expects to see started.
const QString kLettore = QStringLiteral("/usr/bin/lettore-pdf");

enum class Comando { Auto, Cilindro, Transponder, Accessori };

} // namespace

// Lets the enum travel through QVariant, which addColumn and QFETCH rely on. It has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Comando)

class TestPrincipale : public QObject {
    Q_OBJECT

    std::unique_ptr<SeamsDiProva> s;
    std::unique_ptr<CartellaDiProva> c;

    // Builds a folder with a catalogue and starts the program on it, in that order because Main is
    // given the folder's path. Gives null if either step fails, so callers check the result before
    // using it. righeAccessori is passed on to creaCatalogo; accessoryMenusFollowQuery uses 0 to
    // begin without accessories.
    Principale* avvia(int righeAccessori = 1)
    {
        c = std::make_unique<CartellaDiProva>();
        if (!c->creaCatalogo(righeAccessori))
            return nullptr;
        if (!Main(c->percorso()))
            return nullptr;
        return Principale::istanza();
    }
    static SostitutoFiglia* figlia(const char* nome)
    {
        return qobject_cast<SostitutoFiglia*>(finestre::figlia(QString::fromLatin1(nome)));
    }
    // Keeps just the names of the recorded calls, in order, so that a sequence such as activate,
    // deactivate can be compared in one go.
    static QStringList chiamate(const QVector<Consegna>& v)
    {
        QStringList l;
        for (const auto& x : v)
            l << x.chiamata;
        return l;
    }
    void esegui(Principale* p, Comando cmd)
    {
        switch (cmd) {
        case Comando::Auto:
            p->MGuidaAuto->trigger();
            break;
        case Comando::Cilindro:
            p->MGuidaCilindro->trigger();
            break;
        case Comando::Transponder:
            p->MGuidaTransponder->trigger();
            break;
        case Comando::Accessori:
            p->MStampaAccessori->trigger();
            break;
        }
    }
    // The three guides write to the same file and the accessories catalogue to its own. Paths are
    // relative to the test folder, as scrivi, leggi and file take them.
    static QString documento(Comando cmd)
    {
        return cmd == Comando::Accessori ? QStringLiteral("STAMPE/VedozedadaG.pdf")
                                         : QStringLiteral("STAMPE/RicercaZT.PDF");
    }
    // The count runs over the whole test, not since the last command. A 1 at the end of pdfChecks
    // therefore also proves that the three runs before it generated nothing.
    static int generazioni(Comando cmd)
    {
        if (cmd == Comando::Accessori)
            return qobject_cast<SostitutoStampaAccessori*>(finestre::stampaAccessori())->consegne.size();
        return qobject_cast<SostitutoGenera*>(finestre::genera())->consegne.size();
    }

private slots:
    // Runs before every test function and every data row. The reader and the scripted answers are
    // set here because avvia, called later in the test, starts the program that uses them.
    void init()
    {
        shell::setPdfReaderOverride(kLettore);
        s = std::make_unique<SeamsDiProva>();
    }
    // Takes things down in the reverse order of their use: the main window, the other windows, the
    // data, the scripted answers and last the folder, which holds the catalogue file that
    // ChiudiDati must have let go of. It runs after a failed test too, so the next one starts
    // afresh.
    void cleanup()
    {
        delete Principale::istanza();
        finestre::azzera();
        ChiudiDati();
        s.reset();
        c.reset();
        shell::setPdfReaderOverride(std::nullopt);
    }

    void captions()
    {
        Principale* p = avvia();
        QVERIFY(p);
        const QList<QAction*> barra = p->menuBar()->actions();
        QStringList testi;
        for (QAction* a : barra)
            testi << a->text();
        // Both the texts and their order are compared, so a menu moved along the bar fails as well
        // as one renamed.
        QCOMPARE(testi,
                 (QStringList{"Chercher", "Imprimer", "Liste", "Actualisation", "Options", "Info", "Sortir", "?"}));
        // Name and text are joined, as in "MPaese=Generer le catalogue du pays", so that two
        // commands with swapped captions are noticed even if the list of texts is the same.
        QStringList stampe;
        for (QAction* a : p->MStampe->actions())
            stampe << a->objectName() + QLatin1Char('=') + a->text();
        QCOMPARE(stampe, (QStringList{"MCatCompleto=Voir le catalogue", "MSelStampa=Result de la recherche",
                                      "MGenera=Generer le document PDF", "MPaese=Generer le catalogue du pays",
                                      "MGuidaTransponder=Catalogue des clés transpondeurs",
                                      "MGuidaAuto=Generer carbook", "MGuidaCilindro=Generer le catalogue cylindre",
                                      "MStampaAccessori=Generer le catalogue accessoires",
                                      "MStampaDuplicatrice=Generer le catalogue duplicatrices"}));
        QCOMPARE(p->MRicercaArticoli->text(), QStringLiteral("Articles"));
        QCOMPARE(p->MRicercaAccessori->text(), QStringLiteral("Accessoires"));
        QCOMPARE(p->MConnessione->text(), QStringLiteral("Connection"));
        QCOMPARE(p->MMarchio->text(), QStringLiteral("Marque"));
        QVERIFY(p->windowTitle().startsWith(QLatin1String(" VOSTREL - Ver. ")));
        QCOMPARE(p->findChild<QAction*>(QStringLiteral("MGenera")), p->MGenera);
    }

    // --- Checks before a PDF, in order, and the hand-off ---

    void pdfChecks_data()
    {
        QTest::addColumn<Comando>("cmd");
        QTest::newRow("car guide") << Comando::Auto;
        QTest::newRow("cylinder guide") << Comando::Cilindro;
        QTest::newRow("transponder guide") << Comando::Transponder;
        QTest::newRow("accessories catalogue") << Comando::Accessori;
    }
    // Four runs of one command in one program. Each step starts from what the last one left: the
    // cancelled run leaves the search window open and the old document in place, the refused
    // deletion leaves the document for the third run, and that run clears the way for the fourth.
    // Moving a step changes what the later ones prove.
    void pdfChecks()
    {
        QFETCH(Comando, cmd);
        Principale* p = avvia();
        QVERIFY(p);
        const QString doc = documento(cmd);

        // Cancel at the question: nothing hidden, deleted or generated.
        QVERIFY(c->scrivi(doc, "vecchio"));
        // Opens the search window so that there is something to hide; the cancelled run must leave
        // it visible.
        p->MRicercaArticoli->trigger();
        s->messaggi.risposta(24, Risposta::Annulla);
        esegui(p, cmd);
        QCOMPARE(s->messaggi.numeri, QVector<int>{24});
        QCOMPARE(s->messaggi.pulsanti, QVector<seams::Pulsanti>{seams::Pulsanti::OkAnnulla});
        QVERIFY(figlia(finestre::Ricerca)->isVisible());
        QCOMPARE(c->leggi(doc), QByteArray("vecchio"));
        QCOMPARE(generazioni(cmd), 0);

        // The earlier document cannot be deleted: text 22, search windows hidden.
        QFile::setPermissions(c->file(doc), QFileDevice::ReadOwner);
        s->messaggi.risposta(24, Risposta::Ok);
        esegui(p, cmd);
        // The list has not been cleared since the start: the first 24 is the cancelled question,
        // the second 24 and the 22 belong to this run.
        QCOMPARE(s->messaggi.numeri, (QVector<int>{24, 24, 22}));
        QVERIFY(!figlia(finestre::Ricerca)->isVisible());
        // One activate from opening the window and one deactivate from this run; the cancelled run
        // added no call.
        QCOMPARE(chiamate(figlia(finestre::Ricerca)->consegne), (QStringList{"activate", "deactivate"}));
        QCOMPARE(c->leggi(doc), QByteArray("vecchio"));
        QCOMPARE(generazioni(cmd), 0);

        // No reader: text 23 after the earlier document was deleted.
        QFile::setPermissions(c->file(doc), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // An empty path stands for a machine without a reader. It is emptied after the start, so
        // the command has to look at the value when it runs.
        PercorsoAcrobat.clear();
        s->messaggi.numeri.clear();
        s->messaggi.risposta(24, Risposta::Ok);
        esegui(p, cmd);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{24, 23}));
        // The document is gone although the run stopped at the missing reader, which fixes the
        // order of the two checks: deletion first, reader second.
        QVERIFY(!QFileInfo::exists(c->file(doc)));
        QCOMPARE(generazioni(cmd), 0);
        // Deleted for good: no copy of it stays to come back at the next start.
        const QFileInfo eliminato(c->file(doc));
        // Hidden and system files are listed too, and filter keeps any name that contains the
        // document's name. A copy called RicercaZT.PDF with something added before or after would
        // show up here.
        QCOMPARE(eliminato.dir()
                     .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                     .filter(eliminato.fileName()),
                 QStringList());

        // All clear: one generation.
        PercorsoAcrobat = kLettore;
        s->messaggi.numeri.clear();
        s->messaggi.risposta(24, Risposta::Ok);
        esegui(p, cmd);
        QCOMPARE(s->messaggi.numeri, QVector<int>{24});
        QCOMPARE(generazioni(cmd), 1);
    }

    void guideHandOff_data()
    {
        QTest::addColumn<Comando>("cmd");
        QTest::addColumn<bool>("soloTransponder");
        QTest::addColumn<QString>("q1");
        QTest::addColumn<QString>("q2");
        QTest::addColumn<QString>("qTrans");
        QTest::addColumn<int>("tipo");
        // The two heads differ in one column: h1 takes the brand from MARCA, h2 from MARCAAUTO.
        // The car guide needs both, h1 for category 9 and h2 for 2, 7 and 8. The cylinder guide
        // takes the remaining categories through h1: category 5 lands there, 7 and 9 do not.
        const QString h1 = "SELECT DISTINCT IDPROFILO, PROFILO, MARCA, FRONTALE, BARRA, DIVISIONI, IDCATEGORIACAT, "
                           "POSIZIONE, ORDINE, CATEGORIACATFRA, ORDINEF, JPGPROFILO FROM QRICERCA WHERE ";
        const QString h2 = "SELECT DISTINCT IDPROFILO, PROFILO, MARCAAUTO, FRONTALE, BARRA, DIVISIONI, IDCATEGORIACAT, "
                           "POSIZIONE, ORDINE, CATEGORIACATFRA, ORDINEF, JPGPROFILO FROM QRICERCA WHERE ";
        QTest::newRow("car") << Comando::Auto << false << h1 + "(IDCATEGORIACAT = 9)"
                             << h2 + "((IDCATEGORIACAT = 2) OR (IDCATEGORIACAT = 7) OR (IDCATEGORIACAT = 8))"
                             << QString() << 0;
        QTest::newRow("cylinder")
            << Comando::Cilindro << false
            << h1 + "((IDCATEGORIACAT <> 2) AND (IDCATEGORIACAT <> 7) AND (IDCATEGORIACAT <> 8) AND (IDCATEGORIACAT <> 9))"
            << QString() << QString() << 2;
        // Same categories as the car guide's second query, less the rows whose IDTRANSPONDER is 1.
        // The brackets around the OR group matter: AND binds tighter, so without them categories 7
        // and 8 would pass whatever their transponder.
        QTest::newRow("transponder")
            << Comando::Transponder << true << QString() << QString()
            << h2 + "(IDTRANSPONDER <> 1) AND ((IDCATEGORIACAT = 2) OR (IDCATEGORIACAT = 7) OR (IDCATEGORIACAT = 8))"
            << 0;
    }
    void guideHandOff()
    {
        QFETCH(Comando, cmd);
        QFETCH(bool, soloTransponder);
        QFETCH(QString, q1);
        QFETCH(QString, q2);
        QFETCH(QString, qTrans);
        QFETCH(int, tipo);
        Principale* p = avvia();
        QVERIFY(p);
        s->messaggi.risposta(24, Risposta::Ok);
        esegui(p, cmd);
        auto* g = qobject_cast<SostitutoGenera*>(finestre::genera());
        // Checked before the first element is read, since indexing an empty list is not allowed.
        QCOMPARE(g->consegne.size(), 1);
        const QVariantMap v = g->consegne[0].valori;
        QCOMPARE(g->consegne[0].chiamata, QStringLiteral("OpenForm"));
        QCOMPARE(v["SoloTransponder"].toBool(), soloTransponder);
        QCOMPARE(v["QuerySQL"].toString(), q1);
        QCOMPARE(v["QuerySQL2"].toString(), q2);
        QCOMPARE(v["QuerySQL_Trans"].toString(), qTrans);
        QCOMPARE(v["NomePDF"].toString(), QStringLiteral("RicercaZT.PDF"));
        QCOMPARE(v["parTipo"].toInt(), tipo);
    }

    void accessoriesHandOff()
    {
        Principale* p = avvia();
        QVERIFY(p);
        s->messaggi.risposta(24, Risposta::Ok);
        p->MStampaAccessori->trigger();
        auto* a = qobject_cast<SostitutoStampaAccessori*>(finestre::stampaAccessori());
        QCOMPARE(a->consegne.size(), 1);
        QCOMPARE(a->consegne[0].valori["SQL"].toString(),
                 QStringLiteral("SELECT * FROM QGuidaVedozedadaa WHERE ((FILTRO = 'T') OR (FILTRO = 'G')) ORDER BY "
                                "ORDINE_CAT_ST_OPZ, ORDINE_GR_CHIAVE, GR_CHIAVE, ORDINE_KIT_OPZ, IDKIT_OPZ, "
                                "ORDINE_DUPLICATRICE, DUPLICATRICE"));
        QCOMPARE(a->consegne[0].valori["CatalogueType"].toInt(), 0);
    }

    void completeCatalogueHandOff()
    {
        Principale* p = avvia();
        QVERIFY(p);
        // The search stays until a generation really starts (the stand-in dialog starts none).
        p->MSelStampa->trigger();
        QVERIFY(figlia(finestre::RicercaStampa)->isVisible());
        p->MGenera->trigger();
        QVERIFY(s->messaggi.numeri.isEmpty()); // the print-layout dialog makes the checks
        QVERIFY(figlia(finestre::RicercaStampa)->isVisible());
        // Still a single activate: opening the print-layout dialog has not touched the search
        // window. The deactivate appears after OpenForm below.
        QCOMPARE(chiamate(figlia(finestre::RicercaStampa)->consegne), (QStringList{"activate"}));
        // A generation that starts hides it.
        finestre::genera()->OpenForm(0);
        QVERIFY(!figlia(finestre::RicercaStampa)->isVisible());
        QCOMPARE(chiamate(figlia(finestre::RicercaStampa)->consegne), (QStringList{"activate", "deactivate"}));
        auto* c2 = qobject_cast<SostitutoComparativi2*>(finestre::comparativi2());
        QCOMPARE(c2->consegne.size(), 1);
        const QVariantMap v = c2->consegne[0].valori;
        QCOMPARE(v["Carb"].toInt(), 0);
        QCOMPARE(v["NomePDF"].toString(), QStringLiteral("CatalogoZT.PDF"));
        // Unlike the cylinder guide, this query keeps category 9. Categories 2, 7 and 8 go to the
        // second query, which reads MARCAAUTO in place of MARCA, so a row with a category falls in
        // exactly one of the two.
        QCOMPARE(v["QuerySQL"].toString(),
                 QStringLiteral("SELECT DISTINCT IDPROFILO, IDCATEGORIACAT, CATEGORIACATFRA, PROFILO, FRONTALE, BARRA, "
                                "DIVISIONI, POSIZIONE, ORDINE, ORDINEF, JPGPROFILO, MARCA FROM QSTAMPA WHERE "
                                "(IDCATEGORIACAT <> 2) AND (IDCATEGORIACAT <> 7) AND (IDCATEGORIACAT <> 8)"));
        QCOMPARE(v["QuerySQL2"].toString(),
                 QStringLiteral("SELECT DISTINCT IDPROFILO, IDCATEGORIACAT, CATEGORIACATFRA, PROFILO, FRONTALE, BARRA, "
                                "DIVISIONI, POSIZIONE, ORDINE, ORDINEF, JPGPROFILO, MARCAAUTO FROM QSTAMPA WHERE "
                                "(IDCATEGORIACAT = 2) OR (IDCATEGORIACAT = 7) OR (IDCATEGORIACAT = 8)"));
        // This text is checked in pieces: how it begins, where the joins start, the filter with
        // its grouping, and how it ends. The last check, for no double blank, watches the seams
        // between its parts.
        const QString t = v["QuerySQL_Trans"].toString();
        QVERIFY(t.startsWith(QLatin1String("SELECT PROFILI.PROFILO, QCATEGORIECAT.IDCATEGORIACAT, ")));
        QVERIFY(t.contains(
            QLatin1String("CORRISPONDENZE.PROFILO AS JPGPROFILO FROM ((PROF_AUTO INNER JOIN (((((PROFILI ")));
        QVERIFY(t.contains(
            QLatin1String("MODAUTO.IDMODAUTO Where (((PROF_AUTO.IDTRANSPONDER) <> 1)) GROUP BY PROFILI.PROFILO, ")));
        QVERIFY(t.endsWith(QLatin1String("MARCHEAUTO.MARCAAUTO, CORRISPONDENZE.ORDINE, CORRISPONDENZE.PROFILO")));
        QVERIFY(!t.contains(QLatin1String("  ")));
    }

    // --- Reader commands ---

    void readerCommands()
    {
        Principale* p = avvia();
        QVERIFY(p);
        QVERIFY(c->scrivi(QStringLiteral("STAMPE/CatalogoZT.PDF"), "%PDF"));
        // Called directly and not through the menu action, which is disabled here: the PDF was
        // written after the program had started.
        p->MCatCompleto_Click();
        p->MHelp->trigger();
        QCOMPARE(s->avviatore.programmi.size(), 2);
        QCOMPARE(s->avviatore.programmi[0].programma, kLettore);
        QCOMPARE(s->avviatore.programmi[0].argomenti, QStringList{c->file(QStringLiteral("STAMPE/CatalogoZT.PDF"))});
        QCOMPARE(s->avviatore.programmi[1].argomenti, QStringList{c->file(QStringLiteral("Help.PDF"))});
        QVERIFY(s->messaggi.numeri.isEmpty());

        PercorsoAcrobat.clear();
        p->MCatCompleto_Click();
        p->MHelp->trigger();
        // Both commands give text 23, and the count of started programs stays at the 2 from
        // before.
        QCOMPARE(s->messaggi.numeri, (QVector<int>{23, 23}));
        QCOMPARE(s->avviatore.programmi.size(), 2);
    }

    void completeCatalogueEnabledByFile()
    {
        Principale* p = avvia();
        QVERIFY(p);
        QVERIFY(!p->MCatCompleto->isEnabled());
        // Generated later in the run: stays disabled.
        QVERIFY(c->scrivi(QStringLiteral("STAMPE/CatalogoZT.PDF"), "%PDF"));
        // Loading again does not look for the file anew, unlike the accessory commands, whose
        // state follows the data at every load.
        p->MDIForm_Load();
        QVERIFY(!p->MCatCompleto->isEnabled());
        // The running program is taken down in the same order as in cleanup, so that Main can
        // start again on another folder.
        delete p;
        finestre::azzera();
        ChiudiDati();
        // Present at start (any letter case): enabled.
        CartellaDiProva altra;
        QVERIFY(altra.creaCatalogo());
        // Folder and file both differ in letter case from STAMPE/CatalogoZT.PDF, the spelling used
        // above.
        QVERIFY(altra.scrivi(QStringLiteral("Stampe/catalogozt.pdf"), "%PDF"));
        QVERIFY(Main(altra.percorso()));
        QVERIFY(Principale::istanza()->MCatCompleto->isEnabled());
    }

    void accessoryMenusFollowQuery()
    {
        Principale* p = avvia(0);
        QVERIFY(p);
        for (QAction* a : {p->MRicercaAccessori, p->MStampaAccessori, p->MStampaDuplicatrice})
            QVERIFY(!a->isEnabled());
        QVERIFY(dbCatalogo->execute(QStringLiteral("INSERT INTO ACCESSORI_PROVA (ID, PROFILO) VALUES (1, 'A')")));
        p->MDIForm_Load(); // as the synchronisation does after a download
        for (QAction* a : {p->MRicercaAccessori, p->MStampaAccessori, p->MStampaDuplicatrice})
            QVERIFY(a->isEnabled());
        // A query that cannot run leaves the three commands enabled.
        QVERIFY(dbCatalogo->deleteQueryDef(QStringLiteral("QRicercaAccessori")));
        // The rows go as well as the query. With the table empty, the commands cannot be enabled
        // because of accessories found, so what is seen comes from the query that failed.
        QVERIFY(dbCatalogo->execute(QStringLiteral("DELETE FROM ACCESSORI_PROVA")));
        p->MDIForm_Load();
        QVERIFY(p->MStampaDuplicatrice->isEnabled());
    }

    // --- Update command ---

    void updateChoosesLoginOrSync_data()
    {
        // NULL, NOROW and NOFIELD are marks for the state of the settings, not values to store: a
        // null field, a table without its row, a table without the PWD column.
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("finestra");
        QTest::newRow("both set") << "utente"
                                  << "segreto"
                                  << "Sincronia";
        QTest::newRow("password empty") << "utente"
                                        << ""
                                        << "PSW";
        QTest::newRow("password null") << "utente"
                                       << "NULL"
                                       << "PSW";
        QTest::newRow("user null") << "NULL"
                                   << "segreto"
                                   << "PSW";
        QTest::newRow("no settings row") << "NOROW"
                                         << ""
                                         << "PSW";
        QTest::newRow("no password field") << "utente"
                                           << "NOFIELD"
                                           << "PSW";
    }
    void updateChoosesLoginOrSync()
    {
        QFETCH(QString, uid);
        QFETCH(QString, pwd);
        QFETCH(QString, finestra);
        // avvia is not used here, because the settings have to be altered between making the
        // catalogue and starting the program.
        c = std::make_unique<CartellaDiProva>();
        QVERIFY(c->creaCatalogo());
        {
            auto d = c->apri();
            // NULL has to reach the SQL as a bare keyword; other values go through db::sqlText.
            // "password null" thus writes PWD = NULL, while "password empty" writes an empty text,
            // and both must lead to the login.
            auto lit = [](const QString& x) { return x == QLatin1String("NULL") ? x : db::sqlText(x); };
            if (uid == QLatin1String("NOROW")) {
                QVERIFY(d->execute(QStringLiteral("DELETE FROM OPZIONI")));
            } else if (pwd == QLatin1String("NOFIELD")) {
                // With the column dropped, the update that follows may name UID alone.
                QVERIFY(d->deleteField(QStringLiteral("OPZIONI"), QStringLiteral("PWD")));
                QVERIFY(d->execute(QStringLiteral("UPDATE OPZIONI SET UID = ") + lit(uid)));
            } else {
                QVERIFY(d->execute(QStringLiteral("UPDATE OPZIONI SET UID = %1, PWD = %2").arg(lit(uid), lit(pwd))));
            }
        }
        QVERIFY(Main(c->percorso()));
        Principale::istanza()->MAggiornamento->trigger();
        QCOMPARE(s->modali.mostrate, QStringList{finestra});
    }

    void updateWithoutSettingsRecordset()
    {
        Principale* p = avvia();
        QVERIFY(p);
        // Reset after the start, since Main opens the data itself. The command must then ask for
        // the login instead of reading a row.
        rsOpzioni.reset(); // the settings row could not be opened
        p->MAggiornamento->trigger();
        QCOMPARE(s->modali.mostrate, QStringList{"PSW"});
    }

    // --- Dialog commands, switcher, size rule, exit ---

    void dialogCommands()
    {
        Principale* p = avvia();
        QVERIFY(p);
        p->MRicercaArticoli->trigger();
        p->MPaese->trigger();
        QVERIFY(!figlia(finestre::Ricerca)->isVisible()); // hidden before the country dialog
        p->MStampaDuplicatrice->trigger();
        p->MConnessione->trigger();
        p->MInfo->trigger();
        QCOMPARE(s->modali.mostrate, (QStringList{"StampaPaese", "frmScDuplicatrice", "OpzioniConn", "Info"}));
    }

    void switcher()
    {
        Principale* p = avvia();
        QVERIFY(p);
        p->MListaPers->trigger();
        p->MListaPers->trigger(); // hidden and shown again: activation runs again
        QCOMPARE(chiamate(figlia(finestre::ListaPers)->consegne), (QStringList{"activate", "deactivate", "activate"}));
        p->MRicercaArticoli->trigger();
        // Counts the visible windows among the four that the switcher handles; exactly one may
        // remain, and the next check says which.
        int visibili = 0;
        for (const char* n :
             {finestre::Ricerca, finestre::RicercaStampa, finestre::ListaPers, finestre::RicercaAccessori})
            visibili += finestre::figlia(QString::fromLatin1(n))->isVisible() ? 1 : 0;
        QCOMPARE(visibili, 1);
        QVERIFY(figlia(finestre::Ricerca)->isVisible());
        QCOMPARE(figlia(finestre::Ricerca)->pos(), QPoint(0, 0));

        // The accessory search forgets a hand-over when it is left.
        FrmRicercaAccessoriBase* acc = finestre::ricercaAccessori();
        acc->SrcProfilo = QStringLiteral("AB1");
        finestre::mostraFiglia(QString::fromLatin1(finestre::RicercaAccessori));
        QCOMPARE(qobject_cast<SostitutoRicercaAccessori*>(acc)->consegne.last().valori["SrcProfilo"].toString(),
                 QStringLiteral("AB1"));
        // A name that matches no window still hides the one in front, and leaving the accessory
        // search is what empties SrcProfilo.
        finestre::mostraFiglia(QStringLiteral("Sconosciuta"));
        QVERIFY(!acc->isVisible());
        QVERIFY(acc->SrcProfilo.isEmpty());
        QVERIFY(!figlia(finestre::Ricerca)->isVisible());
    }

    void sizeRule()
    {
        Principale* p = avvia();
        QVERIFY(p);
        p->showMaximized();
        // Lets the change of window state be delivered, so that the window has had its chance to
        // undo it.
        QCoreApplication::processEvents();
        QVERIFY(!p->isMaximized());
        QCOMPARE(p->frameGeometry().size(), QSize(796, 638));
        // The size asked for is that of the inside, while the rule holds the outer frame at 796 by
        // 638. No events are processed before the comparison, so the correction has to happen
        // within resize.
        p->resize(400, 300);
        QCOMPARE(p->frameGeometry().size(), QSize(796, 638));
    }

    void exitEndsProcess()
    {
        Principale* p = avvia();
        QVERIFY(p);
        p->MListaPers->trigger();
        p->MUscita->trigger();
        // The scripted exit notes the code and lets the process go on, so closing the window can
        // be tried next in the same run. It must add a second 0.
        QCOMPARE(s->uscita.codici, QVector<int>{0});
        p->close();
        QCOMPARE(s->uscita.codici, (QVector<int>{0, 0}));
    }
};

QTEST_MAIN(TestPrincipale)
#include "test_principale.moc"
