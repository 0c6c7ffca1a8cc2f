// The accessories catalogue of a large demonstration catalogue (10,000 profiles: about
// two thousand kits on some 450 pages): the whole run (rows, pagination, placing,
// drawing) into a real PDF. Prints wall time, peak memory and size, and the time as a
// ratio to reading every embedded picture's bytes from disk; then the content pages of
// the accessories catalogue and of the largest one-machine catalogue beside the count
// their page breaks give, and how many pages the placing mends touch.
//
//   bench_accessori [profiles] [folder] [without-indexes]
//   bench_accessori [profiles] [folder] compare [runs]
//   (a folder is kept and reused when given; "without-indexes" leaves the three index
//   sections out, for comparing instruction counts of the two runs under callgrind;
//   "compare" runs the catalogue with and without the index sections, alternately, each
//   in a process of its own (7 times each unless told), and prints the median wall times:
//   the time the sections add to the whole run, work of theirs done on other threads
//   while the content pages are drawn included, which the timing inside one run misses)

#include "accessories/stampa.h"
#include "accessories/ui/scduplicatrice.h"
#include "core/modulomain.h"
#include "core/ui/principale.h"
#include "dati/catalogo.h"
#include "finestra_comune.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long residente()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> v = f.readAll().split(' ');
    return v.size() > 1 ? v[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

long picco()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss; // KiB
}


// The picture files the document embeds, from its page model.
QStringList immaginiIncluse(const accessori::clsDoc& doc)
{
    QSet<QString> file;
    for (const accessori::clsPag& p : doc.Pag) {
        if (p.PageType == accessori::PaginaImmagine)
            file.insert(p.Img.Name);
        for (const accessori::clsGrChiave& g : p.GrChiave) {
            if (g.ColGrChiave)
                file.insert(g.Img.Name);
            for (const accessori::clsKitOpz& k : g.KitOpz) {
                file.insert(k.Img.Name);
                for (const accessori::clsDuplicatrice& d : k.Dup)
                    file.insert(d.Img.Name);
            }
        }
    }
    file.insert(files::fileIn(PercorsoImmagini, QStringLiteral("BarraPagSx.jpg")));
    file.insert(files::fileIn(PercorsoImmagini, QStringLiteral("BarraPagDx.jpg")));
    QStringList out;
    for (const QString& f : file)
        if (QFileInfo(f).isFile())
            out << QFileInfo(f).canonicalFilePath();
    return out;
}

// Drops the files from the page cache, so that the next read comes from the disk.
void dalDisco(const QStringList& file)
{
    for (const QString& f : file) {
        const int fd = ::open(QFile::encodeName(f).constData(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

double leggiTutte(const QStringList& file, qint64* byte)
{
    QElapsedTimer t;
    t.start();
    *byte = 0;
    for (const QString& f : file) {
        QFile q(f);
        if (q.open(QIODevice::ReadOnly))
            *byte += q.readAll().size();
    }
    return t.nsecsElapsed() / 1e9;
}

// The wall time a run of this program prints, or -1.
double tempoCorsa(const QString& programma, const QStringList& argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    for (const QByteArray& riga : p.readAllStandardOutput().split('\n'))
        if (riga.startsWith("wall time: "))
            return riga.mid(11).split(' ').value(0).toDouble();
    return -1;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int confronta(int argc, char** argv, int profili, const QString& cartella)
{
    QCoreApplication app(argc, argv);
    const int corse = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;
    const QString programma = QCoreApplication::applicationFilePath();
    const QStringList con{QString::number(profili), cartella};
    const QStringList senza = con + QStringList{QStringLiteral("without-indexes")};
    std::vector<double> tCon, tSenza;
    for (int i = 0; i < corse; ++i) {
        const double a = tempoCorsa(programma, con), b = tempoCorsa(programma, senza);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        tCon.push_back(a);
        tSenza.push_back(b);
        std::printf("run %d: %.3f s with the index sections, %.3f s without\n", i + 1, a, b);
    }
    const double mc = mediana(tCon), ms = mediana(tSenza);
    std::printf("median of %d runs each: %.3f s with the index sections, %.3f s without: they add %.0f %% "
                "(goal <= 20 %%)\n",
                corse, mc, ms, ms > 0 ? 100 * (mc - ms) / ms : 0.0);
    return 0;
}

// The content pages the page breaks give, counted from the rows alone, apart from the
// catalogue's own pagination: a group opens a page when its picture (its height with
// the key-group column, else 0) exceeds the free height or its category is new; a kit
// whose room does not fit beside its group's kits carries the group onto a page of
// 1594, where its room starts again from the room it grew to on its first page (every
// further page too); a group that ends leaves its room on its last page, and a band of
// 42 when the next group has the column; a new page offers 1594 with the column and
// 1636 without.
int pagineDalleInterruzioni(const std::vector<accessori::RigaAccessorio>& r)
{
    int pagine = 0;
    long libera = 0;
    qint32 categoria = 0;
    std::size_t i = 0;
    while (i < r.size()) {
        const qint32 gruppo = r[i].IDGR_CHIAVE;
        const bool colonna = r[i].COL_GRCHIAVE;
        long stanza = colonna ? r[i].H_IMG_GR_CHIAVE : 0; // the group's room
        if (pagine == 0 || stanza > libera || r[i].IDCAT_ST_OPZ != categoria) {
            ++pagine;
            libera = colonna ? 1594 : 1636;
            categoria = r[i].IDCAT_ST_OPZ;
        }
        long stanzaPrima = stanza; // the room on the group's first page: what a continuation starts from
        bool continuato = false;
        long kitSopra = 0; // the room of the kits of the group on this page
        while (i < r.size() && r[i].IDGR_CHIAVE == gruppo) {
            const qint32 kit = r[i].IDKIT_OPZ;
            const long altezzaKit = r[i].H_IMG_KIT_OPZ + 20;
            long macchine = 0;
            int quante = 0;
            while (i < r.size() && r[i].IDGR_CHIAVE == gruppo && r[i].IDKIT_OPZ == kit) {
                const qint32 dup = r[i].IDDUPLICATRICE;
                macchine += r[i].H_IMG_DUPLICATRICE;
                ++quante;
                while (i < r.size() && r[i].IDGR_CHIAVE == gruppo && r[i].IDKIT_OPZ == kit
                       && r[i].IDDUPLICATRICE == dup)
                    ++i;
            }
            const long stanzaKit = std::max(altezzaKit, macchine + (quante - 1) * 10 + 20);
            if (kitSopra + stanzaKit > libera) {
                ++pagine;
                continuato = true;
                stanza = stanzaPrima;
                kitSopra = 0;
                libera = 1594;
            }
            kitSopra += stanzaKit;
            stanza = std::max(stanza, kitSopra);
            if (!continuato)
                stanzaPrima = stanza;
        }
        if (i < r.size())
            libera -= stanza + (r[i].COL_GRCHIAVE ? 42 : 0);
    }
    return pagine;
}

int pagineContenuto(const accessori::clsDoc& doc)
{
    int n = 0;
    for (const accessori::clsPag& p : doc.Pag)
        n += p.PageType == accessori::PaginaConGruppi || p.PageType == accessori::PaginaSenzaGruppi;
    return n;
}

// The machine with the most rows in the catalogue: the one-machine catalogue measured.
qint64 macchinaMaggiore()
{
    auto database = db::Database::open(PercorsoDB).value();
    if (!database)
        return 0;
    auto rs = database->openRecordset(
        QStringLiteral("SELECT IDDUPLICATRICE, COUNT(*) AS N FROM QGuidaVedozedadaa GROUP BY IDDUPLICATRICE "
                       "ORDER BY COUNT(*) DESC, IDDUPLICATRICE"),
        db::dbOpenForwardOnly);
    return rs && !rs->eof() ? rs->value(0).toLongLong() : 0;
}

// How many content pages the placing mends touch (none of them adds or removes a page):
// pages of three or more groups, pages holding groups of both kinds, pages whose second
// group stands below a first group reaching past the page's middle, pages where a
// picture is drawn smaller (at the page's foot, or taller than a page), and group
// pictures narrowed beside their kits on pages without the key-group column.
void stampaRimedi(const std::vector<accessori::RigaAccessorio>& righe, const accessori::StampaAccessori& run)
{
    using namespace accessori;
    clsDoc doc;
    clsIndex codici, gruppi;
    CostruisciPagine(righe, run.geometria, run.cartelle, doc, codici, gruppi, [](const QString&) {});
    const clsDoc prima = doc;
    Geometria g = run.geometria;
    PosizionaElementi(doc, g);
    // The content pages' positions in the document: the pages to look at.
    std::vector<int> posizioni;
    for (std::size_t p = 0; p < run.Documento.Pag.size(); ++p)
        if (!run.Documento.Pag[p].GrChiave.empty() || run.Documento.Pag[p].PageType == PaginaConGruppi
            || run.Documento.Pag[p].PageType == PaginaSenzaGruppi)
            posizioni.push_back(int(p) + 1);
    int esempioTre = 0, esempioMisto = 0, esempioMistoColonna = 0, esempioPiede = 0, esempioNome = 0;
    int tre = 0, misti = 0, sotto = 0, piede = 0, altissimi = 0, stretti = 0, nomi = 0, bandeSole = 0;
    int esempioBanda = 0;
    for (std::size_t p = 0; p < doc.Pag.size(); ++p) {
        const clsPag& d = doc.Pag[p];
        const clsPag& a = prima.Pag[p];
        tre += d.GrChiave.size() >= 3;
        bool con = false, senza = false, ridotta = false, alta = false, stretta = false;
        for (std::size_t j = 0; j < d.GrChiave.size(); ++j) {
            const clsGrChiave& G = d.GrChiave[j];
            const clsGrChiave& G0 = a.GrChiave[j];
            (G.ColGrChiave ? con : senza) = true;
            if (G.ColGrChiave && G.Img.Width < G0.Img.Width && G.Img.Top + G0.Img.Height <= g.LimiteImmagini())
                stretta = true;
            const auto vedi = [&](const clsImg& i, const clsImg& i0) {
                if (i.Height < i0.Height)
                    (i0.Height > g.LimiteImmagini() - g.TopGruppo(0) ? alta : ridotta) = true;
            };
            if (G.ColGrChiave && !stretta)
                vedi(G.Img, G0.Img);
            for (std::size_t k = 0; k < G.KitOpz.size(); ++k)
                vedi(G.KitOpz[k].Img, G0.KitOpz[k].Img);
        }
        const int qui = p < posizioni.size() ? posizioni[p] : 0;
        if (!esempioTre && d.GrChiave.size() >= 3)
            esempioTre = qui;
        if (!esempioMisto && con && senza && d.PageType == PaginaSenzaGruppi)
            esempioMisto = qui;
        if (!esempioMistoColonna && con && senza && d.PageType == PaginaConGruppi)
            esempioMistoColonna = qui;
        if (!esempioPiede && ridotta)
            esempioPiede = qui;
        // A group without the column given its own band and name below another group's on
        // a page without the column (its kits stood under that other name before).
        bool nome = false;
        for (std::size_t j = 0; j < d.GrChiave.size(); ++j)
            nome = nome || (d.PageType == PaginaSenzaGruppi && !d.GrChiave[j].ColGrChiave && conFascia(d, j));
        nomi += nome;
        if (!esempioNome && nome)
            esempioNome = qui;
        // A band with nothing of its group under it on its page: no kit, and no picture
        // of the group's own, or what there is drawn at less than half its height.
        for (std::size_t j = 0; j < d.GrChiave.size(); ++j) {
            if (!conFascia(d, j))
                continue;
            const clsGrChiave& G = d.GrChiave[j];
            const clsGrChiave& G0 = a.GrChiave[j];
            bool qualcosa = G.ColGrChiave && G0.Img.Height > 0 && 2 * G.Img.Height >= G0.Img.Height;
            for (std::size_t k = 0; k < G.KitOpz.size(); ++k)
                qualcosa = qualcosa || 2 * G.KitOpz[k].Img.Height >= G0.KitOpz[k].Img.Height;
            if (!qualcosa) {
                ++bandeSole;
                if (!esempioBanda)
                    esempioBanda = qui;
            }
        }
        misti += con && senza;
        sotto += d.GrChiave.size() == 2 && conFascia(d, 1) && d.GrChiave[1].Riga > g.RigaFissa(2);
        piede += ridotta;
        altissimi += alta;
        stretti += stretta;
    }
    std::printf("  placing mends, content pages touched (no page added or saved by them): %d with three or more "
                "groups, %d with groups of both kinds, %d with a second group below a tall first one, %d with their "
                "last pictures drawn smaller to end above the footer bar, %d with a picture taller than a page drawn "
                "smaller, %d with a group picture narrowed beside its kits, %d with a group's name below another's "
                "on a page without the column\n",
                tre, misti, sotto, piede, altissimi, stretti, nomi);
    std::printf("  pages to look at: %d (three or more groups), %d (both kinds, without the column), %d (both "
                "kinds, with the column), %d (drawn smaller at the foot), %d (a name below another's without the "
                "column)\n",
                esempioTre, esempioMisto, esempioMistoColonna, esempioPiede, esempioNome);
    std::printf("  bands with nothing of their group under them on their page: %d (first on page %d)\n", bandeSole,
                esempioBanda);
}

// Content pages of the catalogue of `run` (its page list already built) against the
// count the page breaks give for its rows.
void stampaPagine(const char* nome, const accessori::StampaAccessori& run)
{
    std::vector<accessori::RigaAccessorio> righe;
    if (auto database = db::Database::open(PercorsoDB).value())
        righe = accessori::LeggiRighe(*database, run.SQL).value();
    const int fatte = pagineContenuto(run.Documento), attese = pagineDalleInterruzioni(righe);
    std::printf("%s: %d content pages; the page breaks give %d: %s\n", nome, fatte, attese,
                fatte == attese ? "equal" : "DIFFERENT");
    stampaRimedi(righe, run);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir tmp;
    // Written by a child process, so that drawing its pictures does not count in this
    // process's peak memory.
    const auto [profili, cartella] = banco::catalogoDelBanco(argc, argv, 10000, tmp);
    if (cartella.isEmpty())
        return 1;
    if (argc > 3 && qstrcmp(argv[3], "compare") == 0)
        return confronta(argc, argv, profili, cartella);

    // The run needs no window: a plain application object keeps the process lean.
    QCoreApplication app(argc, argv);
    ImpostaPercorsi(cartella);
    QDir(cartella).mkpath(QStringLiteral("STAMPE"));

    accessori::StampaAccessori run;
    run.SQL = consegne::accessoriSQL();
    run.CatalogueType = 0;
    QFile::remove(cartella + QStringLiteral("/STAMPE/VedozedadaG.pdf"));

    // The run reads its pictures from the disk, as after a start of the computer.
    {
        QStringList tutte;
        for (const QString& d : {PercorsoGrChiave_G, PercorsoKitOpz_G, PercorsoDup_G, PercorsoImmagini})
            for (const QString& n : QDir(d).entryList(QDir::Files))
                tutte << QDir(d).absoluteFilePath(n);
        dalDisco(tutte);
    }
    const long prima = residente();
    std::fprintf(stderr, "before the run: rss %.1f MB, peak %.1f MB\n", prima / 1024.0, picco() / 1024.0);
    // The run's steps as GeneraCatalogo takes them, each timed.
    QElapsedTimer t;
    t.start();
    run.ImpostaPagina();
    double tRighe = 0;
    const auto leggi = run.leggiRighe;
    run.leggiRighe = [&](const QString& sql) {
        QElapsedTimer r;
        r.start();
        auto righe = leggi(sql);
        tRighe = r.nsecsElapsed() / 1e9;
        std::fprintf(stderr, "after the rows: rss %.1f MB, peak %.1f MB\n", residente() / 1024.0, picco() / 1024.0);
        return righe;
    };
    // The index sections timed inside the drawing.
    double tIndici = 0, tFrese = 0, tAlfabetici = 0, tComparativi = 0;
    {
        const accessori::SezioniIndice reali = run.sezioni;
        auto cronometro = [&tIndici](double& parte, auto f) {
            return [&tIndici, &parte, f](auto&&... a) {
                QElapsedTimer c;
                c.start();
                f(std::forward<decltype(a)>(a)...);
                tIndici += c.nsecsElapsed() / 1e9;
                parte += c.nsecsElapsed() / 1e9;
            };
        };
        run.sezioni.StampaIndiceFrese = cronometro(tFrese, reali.StampaIndiceFrese);
        run.sezioni.StampaIndice = cronometro(tAlfabetici, reali.StampaIndice);
        run.sezioni.StampaComparativi = cronometro(tComparativi, reali.StampaComparativi);
        if (argc > 3 && qstrcmp(argv[3], "without-indexes") == 0)
            run.sezioni = {};
    }
    run.CostruisciCatalogo();
    run.PosizionaElementi();
    std::fprintf(stderr, "after the page list: rss %.1f MB, peak %.1f MB\n", residente() / 1024.0, picco() / 1024.0);
    const double tPagine = t.nsecsElapsed() / 1e9;
    const accessori::EsitoStampa esito = run.CreaPDF();
    const double secondi = t.nsecsElapsed() / 1e9;
    const long piccoKiB = picco();
    if (esito != accessori::EsitoStampa::Scritto) {
        std::fprintf(stderr, "the run failed: %s\n", qPrintable(run.errore()));
        return 1;
    }

    const qint64 dimensione = QFileInfo(run.FilePDF).size();
    const QStringList file = immaginiIncluse(run.Documento);
    qint64 byteImmagini = 0;
    dalDisco(file);
    const double lettura = leggiTutte(file, &byteImmagini);
    const double letturaCache = leggiTutte(file, &byteImmagini);

    int contenuto = 0;
    for (const accessori::clsPag& p : run.Documento.Pag)
        contenuto += p.PageType == accessori::PaginaConGruppi || p.PageType == accessori::PaginaSenzaGruppi;
    std::printf("profiles: %d\n", profili);
    std::printf("pages: %d (%d content pages)\n", int(run.Documento.Pag.size()), contenuto);
    stampaPagine("accessories catalogue", run);
    {
        accessori::StampaAccessori macchina;
        const qint64 id = macchinaMaggiore();
        macchina.SQL = sqlCatalogoDuplicatrice(id);
        macchina.CatalogueType = 1;
        macchina.ImpostaPagina();
        macchina.CostruisciCatalogoDuplicatrice();
        const QByteArray nome = QStringLiteral("one-machine catalogue (machine %1)").arg(id).toUtf8();
        stampaPagine(nome.constData(), macchina);
    }
    std::printf("embedded picture files: %d (%.1f MB)\n", int(file.size()), byteImmagini / 1e6);
    std::printf("wall time: %.3f s (rows %.3f s, page list and placing %.3f s, drawing and writing %.3f s)\n", secondi,
                tRighe, tPagine - tRighe, secondi - tPagine);
    std::printf("index sections: %.3f s (cutter index %.3f s, alphabetical %.3f s, competitors %.3f s), %.0f %% of the "
                "catalogue without them (goal <= 20 %%)\n",
                tIndici, tFrese, tAlfabetici, tComparativi,
                secondi > tIndici ? 100 * tIndici / (secondi - tIndici) : 0.0);
    std::printf("pdf size: %.1f MB\n", dimensione / 1e6);
    std::printf("reading the embedded pictures: %.3f s from disk, %.3f s from the page cache\n", lettura, letturaCache);
    std::printf("time / reading the pictures from disk: %.2f x (goal <= 3)\n", lettura > 0 ? secondi / lettura : 0.0);
    std::printf("peak memory: %.1f MB (goal < 2 x pdf size = %.1f MB)\n", piccoKiB / 1024.0,
                2 * dimensione / 1048576.0);
    std::printf("peak memory above the process before the run: %.1f MB\n", (piccoKiB - prima) / 1024.0);
    return 0;
}
