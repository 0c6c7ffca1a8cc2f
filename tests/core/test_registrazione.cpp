// The program's own registration of every subsystem's windows: after it no window is
// left to a stand-in, and every menu command that opens a window opens the real one.

#include "core/modulomain.h"
#include "core/ui/avvio.h"
#include "core/ui/childwindow.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "finestre_programma.h"
#include "platform/shell.h"
#include "support/fixture.h"
#include "support/programma_prova.h"
#include "support/scripted_seams.h"
#include "support/sostituti.h"

#include <QAction>
#include <QTest>

#include <memory>

class TestRegistrazione : public QObject {
    Q_OBJECT

    std::unique_ptr<SeamsDiProva> s;
    QStringList sostituiti; // windows the registry had to leave to a stand-in

private slots:
    void init()
    {
        // Every test starts with no window registered, whatever ran before it.
        nessunaFinestra();
        shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf"));
        s = std::make_unique<SeamsDiProva>();
        sostituiti.clear();
        finestre::impostaFabbricaMancante([this](const QString& nome, QWidget* padre) {
            sostituiti << nome;
            return sostituti::crea(nome, padre);
        });
    }
    void cleanup()
    {
        chiudiProgramma();
        s.reset();
        shell::setPdfReaderOverride(std::nullopt);
    }

    // Without any registration every window is missing, and the check names them all.
    void senzaRegistrazione() { QCOMPARE(finestre::nonRegistrate().size(), 14); }

    void ogniComandoRaggiungeLaFinestraVera()
    {
        registraFinestreProgramma();
        QCOMPARE(finestre::nonRegistrate(), QStringList());

        QTemporaryDir dir;
        const QString cartella = buildFixture(dir, 10);
        QVERIFY(!cartella.isEmpty());
        QVERIFY(Main(cartella));
        Principale* p = Principale::istanza();
        QVERIFY(p);

        // The child windows, through the switcher.
        for (QAction* a : {p->MRicercaArticoli, p->MSelStampa, p->MListaPers, p->MRicercaAccessori})
            a->trigger();
        // The dialogs without arguments, through the modal executor (which records them
        // instead of waiting for a user).
        for (QAction* a : {p->MConnessione, p->MMarchio, p->MInfo, p->MPaese, p->MStampaDuplicatrice})
            a->trigger();
        QVERIFY(s->modali.mostrate.size() >= 5);
        // The print commands hand over to these three; creating them is enough here.
        QVERIFY(finestre::genera());
        QVERIFY(finestre::comparativi2());
        QVERIFY(finestre::stampaAccessori());
        for (const QString& nome : {QStringLiteral("Sincronia"), QStringLiteral("PSW")})
            QVERIFY(finestre::modale(nome));

        QCOMPARE(sostituiti, QStringList());
    }
};

QTEST_MAIN(TestRegistrazione)
#include "test_registrazione.moc"
