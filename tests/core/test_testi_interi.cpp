// Every text the windows place in a control shows whole at that control's size: the
// program is walked window by window on the demonstration catalogue, and a label,
// button, tick box or list entry wider than its control (by the font's metrics) fails.

#include "core/modulomain.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "finestre_programma.h"
#include "personal_list/ui/etichette.h"
#include "personal_list/ui/listapers.h"
#include "platform/carattere.h"
#include "platform/shell.h"
#include "search/ui/ricerca.h"
#include "search/ui/ricercastampa.h"
#include "support/fixture.h"
#include "support/scripted_seams.h"
#include "support/testi_interi.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestTestiInteri : public QObject {
    Q_OBJECT

    QStringList tagliati;

    void controlla(QWidget* w)
    {
        QCoreApplication::processEvents();
        for (const QString& t : testiTagliati(w))
            if (!tagliati.contains(t))
                tagliati << t;
    }

private slots:
    void init() { shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf")); }
    void cleanup()
    {
        delete Principale::istanza();
        finestre::azzera();
        ChiudiDati();
        shell::setPdfReaderOverride(std::nullopt);
    }

    void ogniFinestra()
    {
        QApplication::setFont(caratteri::finestra(8.25));
        SeamsDiProva s;
        QTemporaryDir dir;
        const QString cartella = buildFixture(dir, 60, true);
        QVERIFY(!cartella.isEmpty());
        registraFinestreProgramma();
        QVERIFY(Main(cartella));
        Principale* p = Principale::istanza();
        QVERIFY(p);
        controlla(p);

        // The key search, category by category; what each finds goes to the personal
        // list, so that the list has a page of every category.
        p->MRicercaArticoli->trigger();
        auto* r = qobject_cast<Ricerca*>(finestre::figlia(QString::fromLatin1(finestre::Ricerca)));
        QVERIFY(r && r->isVisible());
        controlla(r);
        for (int i = 0; i < r->CCategorie->count(); ++i) {
            r->CCategorie->setCurrentIndex(i);
            emit r->CCategorie->activated(i);
            controlla(r);
            QTest::mouseClick(r->PRicerca, Qt::LeftButton);
            controlla(r);
            if (!r->PLista->isEnabled())
                continue;
            // The first product's details and cross references.
            if (r->FThumb->ImgP[0]->isVisible()) {
                emit r->FThumb->ImgP[0]->cliccata();
                controlla(r);
            }
            QTest::mouseClick(r->PTutti, Qt::LeftButton);
            QTest::mouseClick(r->PLista, Qt::LeftButton);
        }

        p->MSelStampa->trigger();
        auto* st = finestre::figlia(QString::fromLatin1(finestre::RicercaStampa));
        QVERIFY(st && st->isVisible());
        controlla(st);
        auto* rs = qobject_cast<RicercaStampa*>(st);
        QVERIFY(rs);
        for (int i = 0; i < rs->CCategorie->count(); ++i) {
            rs->CCategorie->setCurrentIndex(i);
            emit rs->CCategorie->activated(i);
            QTest::mouseClick(rs->PRicerca, Qt::LeftButton);
            controlla(rs);
            if (rs->FThumb->ImgP[0]->isVisible()) {
                emit rs->FThumb->ImgP[0]->cliccata();
                controlla(rs);
            }
        }

        p->MListaPers_Click();
        auto* l = qobject_cast<ListaPers*>(finestre::figlia(QString::fromLatin1(finestre::ListaPers)));
        QVERIFY(l && l->isVisible());
        QVERIFY(l->NPagine >= 2);
        int lunghe = 0;
        for (int pagina = 1; pagina <= l->NPagine; ++pagina) {
            controlla(l);
            // A category name longer than its header shows its beginning, never its middle.
            for (QPushButton* b : std::as_const(l->PCat)) {
                const QString nome = b->property("Didascalia").toString();
                const QString mostrato = b->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
                if (mostrato == nome)
                    continue;
                ++lunghe;
                QVERIFY2(mostrato.endsWith(QChar(0x2026)) && nome.startsWith(mostrato.chopped(1)),
                         qPrintable(mostrato + QStringLiteral(" for ") + nome));
            }
            l->PDx_Click();
        }
        QVERIFY(lunghe > 0); // the demonstration catalogue has names longer than a header

        p->MRicercaAccessori->trigger();
        auto* a = finestre::figlia(QString::fromLatin1(finestre::RicercaAccessori));
        QVERIFY(a && a->isVisible());
        controlla(a);
        // The search types, words of the build's language, read whole in the closed list
        // (a category's name may be longer than its list; the drop-down shows it whole).
        auto* tipi = a->findChild<QComboBox*>(QStringLiteral("CTipoRicerca"));
        QVERIFY(tipi && tipi->count() == 2);
        tagliati << vociTagliate(tipi);
        // And those of the generic category (machines only).
        auto* categorie = a->findChild<QComboBox*>(QStringLiteral("CCategorie"));
        const int generica = categorie->findText(QStringLiteral("ACCESSOIRES GÉNÉRIQUES"));
        QVERIFY(generica >= 0);
        categorie->setCurrentIndex(generica);
        emit categorie->activated(generica);
        controlla(a);
        tagliati << vociTagliate(a->findChild<QComboBox*>(QStringLiteral("CTipoRicerca")));

        // The dialogs, shown as they load.
        for (const char* nome :
             {finestre::Info, finestre::Opzioni01, finestre::PSW, finestre::OpzioniConn, finestre::Sincronia,
              finestre::StampaPaese, finestre::ScDuplicatrice, etichette::Margini, listapers::Comparativi}) {
            QDialog* d = finestre::modale(QString::fromLatin1(nome));
            QVERIFY2(d, nome);
            d->show();
            controlla(d);
            d->hide();
        }
        QDialog* c2 = finestre::comparativi2();
        c2->show();
        controlla(c2);
        c2->hide();

        for (const QString& t : tagliati)
            qInfo().noquote() << "cut:" << t;
        QVERIFY2(tagliati.isEmpty(), qPrintable(QStringLiteral("%1 texts cut (listed above)").arg(tagliati.size())));
    }
};

QTEST_MAIN(TestTestiInteri)
#include "test_testi_interi.moc"
