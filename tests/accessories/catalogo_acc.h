/*
 * Builds a throwaway catalogue database, which tests fill through small insert helpers and then
 * query like a real one. Rows must be written from the parents down: opzione(), serie() and
 * duplicatrice() return the numbers that adatta() and generico() link together. Categories, key
 * groups and kits take their numbers from the caller, while the other helpers draw theirs from one
 * shared counter. Named rows such as brands, machines and articles are remembered, so asking for
 * the same name again gives the same row. A failed statement stops the whole test program.
 */
#pragma once
// A small accessory catalogue for the accessory-search tests: the full catalogue
// structure with its shipped queries in a temporary program folder, and helpers that
// write lock series, machines, key groups, kits and where they fit, row by row, so that
// QRicercaAccessori, QRICERCAGENERICI and QCOMPARATIVI_ACC answer from the real queries.

#include "core/modulomain.h"
#include "core/schema.h"
#include "platform/engine.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class CatalogoAcc {
public:
    CatalogoAcc()
    {
        cartella = dir.path();
        // mkpath() also creates the parents, so Img comes into being with Img/Thumb.
        for (const char* sotto : {"DB", "Img/Thumb", "Img/Dup_T", "Img/KitOpz_T", "Img/GrChiave_T", "IMMAGINI"})
            QDir(cartella).mkpath(QLatin1String(sotto));
        // Must come before the creation below, which takes its path from PercorsoDB.
        ImpostaPercorsi(cartella);
        auto creato = db::Database::create(PercorsoDB);
        if (!creato.ok())
            qFatal("catalogue: %s", qPrintable(creato.fault().text));
        db = std::move(creato).value();
        if (const db::Esito<void> creata = schema::CreaCatalogo(*db); !creata.ok())
            qFatal("catalogue: %s", qPrintable(creata.fault().text));
        // The helpers rely on these two rows numbered 1: profilo() writes IDDITTA 1, and serie()
        // uses lock system 1 when no system is named.
        esegui(QStringLiteral("INSERT INTO DITTE ( IDDITTA, DITTA, ORDINE ) VALUES ( 1, 'VOSTREL', 0 )"));
        esegui(QStringLiteral("INSERT INTO MOD_SERR ( IDMOD_SERR, MOD_SERR, MOD_SERRFRA ) VALUES ( 1, '-', '-' )"));
    }

    // Ends the process and prints the statement on failure, so the helpers need no result checks
    // and id() never remembers a row that was not written.
    void esegui(const QString& sql)
    {
        if (!db->execute(sql))
            qFatal("fixture: %s\n%s", qPrintable(db->lastError()), qPrintable(sql));
    }
    // Names go through here because they may hold a quote, as o'b in dati_prova.h does, which
    // would otherwise end the SQL literal early.
    static QString q(const QString& s) { return db::sqlText(s); }

    // The French column gets the name as given and the base column gets it with " IT" added, so a
    // test can tell which one a query read. ORDINE repeats the id, so categories sort by number.
    void categoria(int id, const QString& nomeFra)
    {
        esegui(QStringLiteral("INSERT INTO CAT_ST_OPZ ( IDCAT_ST_OPZ, CAT_ST_OPZ, CAT_ST_OPZFRA, ORDINE ) "
                              "VALUES ( %1, %2, %3, %1 )")
                   .arg(id)
                   .arg(q(nomeFra + " IT"), q(nomeFra)));
    }
    // Finds or creates a named row. The first of colonne must be the number's column, and valori
    // must already be quoted. The first call for a name decides the row: a later one returns its
    // number and ignores any different values. Names are case-sensitive here, so "zeta" and "ZETA"
    // make two rows.
    int id(const QString& tabella, const QString& nome, const QString& colonne, const QString& valori)
    {
        const QString k = tabella + u'|' + nome;
        if (m_id.contains(k))
            return m_id[k];
        const int n = ++m_prossimo;
        esegui(QStringLiteral("INSERT INTO %1 ( %2 ) VALUES ( %3, %4 )").arg(tabella, colonne).arg(n).arg(valori));
        m_id[k] = n;
        return n;
    }
    int marca(const QString& n) { return id("MARCHE", n, "IDMARCA, MARCA", q(n)); }
    int marcaAuto(const QString& n) { return id("MARCHEAUTO", n, "IDMARCAAUTO, MARCAAUTO", q(n)); }
    int sistema(const QString& n)
    {
        return id("MOD_SERR", n, "IDMOD_SERR, MOD_SERR, MOD_SERRFRA", q(n + " IT") + ", " + q(n));
    }
    int duplicatrice(const QString& n, const QString& thumb = QString())
    {
        return id("DUPLICATRICI", n, "IDDUPLICATRICE, DUPLICATRICE, THUMB_DUPLICATRICE",
                  q(n) + ", " + q(thumb.isEmpty() ? n : thumb));
    }
    int profilo(const QString& codice, int frontale)
    {
        // The key must be spelled as id() builds it. Without this check a repeated code would
        // reuse its PROFILI row but gain another CORRISPONDENZE row each time.
        const QString k = QStringLiteral("PROFILI|") + codice;
        if (m_id.contains(k))
            return m_id[k];
        const int p = id("PROFILI", codice, "IDPROFILO, PROFILO, IDDITTA", q(codice) + ", 1");
        esegui(QStringLiteral("INSERT INTO CORRISPONDENZE ( IDCORRISPONDENZA, IDPROFILO, FRONTALE, ORDINE, PROFILO ) "
                              "VALUES ( %1, %2, %3, 1, %4 )")
                   .arg(++m_prossimo)
                   .arg(p)
                   .arg(frontale)
                   .arg(q(codice)));
        return p;
    }
    // A lock series: a profile of a lock brand, lock system ("" = system 1) and vehicle make ("" = none).
    int serie(const QString& codice, int frontale, const QString& nomeMarca, const QString& nomeSistema = QString(),
              const QString& make = QString())
    {
        const int p = profilo(codice, frontale);
        const int m = marca(nomeMarca);
        const int s = nomeSistema.isEmpty() ? 1 : sistema(nomeSistema);
        const int a = make.isEmpty() ? 0 : marcaAuto(make);
        // Series are not remembered, so equal arguments make a second one. In riempiProva() the
        // counter stands at 109 before P1: its profile takes 110, the correspondence 111, brand
        // zeta 112, make ARIETE 113 and the series 114.
        const int n = ++m_prossimo;
        esegui(QStringLiteral("INSERT INTO SERIE_SERR ( IDSERIE_SERR, IDPROFILO, IDMARCA, IDMOD_SERR, IDMARCAAUTO ) "
                              "VALUES ( %1, %2, %3, %4, %5 )")
                   .arg(n)
                   .arg(p)
                   .arg(m)
                   .arg(s)
                   .arg(a));
        return n;
    }
    // Width and height are only stored as given; no picture is written, so a test that needs the
    // file calls immagine() itself.
    void gruppo(int idGruppo, const QString& nomeFra, const QString& thumb, int w, int h)
    {
        esegui(QStringLiteral("INSERT INTO GR_CHIAVI ( IDGR_CHIAVE, GR_CHIAVE, GR_CHIAVEFRA, THUMB_GR_CHIAVE, "
                              "W_THUMB_GR_CHIAVE, H_THUMB_GR_CHIAVE ) VALUES ( %1, %2, %3, %4, %5, %6 )")
                   .arg(idGruppo)
                   .arg(q(nomeFra + " IT"), q(nomeFra), q(thumb))
                   .arg(w)
                   .arg(h));
    }
    // The thumbnail name also serves as the kit's name. Kits naming the same article share one
    // PARTI row, each with its own GR_ARTICOLI link; without an article neither is written.
    void kit(int idKit, const QString& thumb, int w, int h, const QString& articolo = QString())
    {
        esegui(QStringLiteral(
                   "INSERT INTO KIT_OPZ ( IDKIT_OPZ, KIT_OPZ, THUMB_KIT_OPZ, W_THUMB_KIT_OPZ, H_THUMB_KIT_OPZ ) "
                   "VALUES ( %1, %2, %2, %3, %4 )")
                   .arg(idKit)
                   .arg(q(thumb))
                   .arg(w)
                   .arg(h));
        if (!articolo.isEmpty()) {
            const int parte = id("PARTI", articolo, "IDPARTE, ART_PARTE", q(articolo));
            esegui(QStringLiteral("INSERT INTO GR_ARTICOLI ( IDGR_ARTICOLO, IDKIT_OPZ, IDPARTE ) VALUES ( %1, %2, %3 )")
                       .arg(++m_prossimo)
                       .arg(idKit)
                       .arg(parte));
        }
    }
    // An option group: a kit in a key group of an accessory category.
    int opzione(int cat, int idGruppo, int idKit)
    {
        // The caller keeps this number to pass as opz to adatta() or generico().
        const int n = ++m_prossimo;
        esegui(QStringLiteral(
                   "INSERT INTO GR_OPZ ( IDGR_OPZ, IDCAT_ST_OPZ, IDGR_CHIAVE, IDKIT_OPZ ) VALUES ( %1, %2, %3, %4 )")
                   .arg(n)
                   .arg(cat)
                   .arg(idGruppo)
                   .arg(idKit));
        return n;
    }
    // One row says that the option group fits one series on one machine, so each further pairing
    // needs its own call.
    void adatta(int opz, int idSerie, int idDup)
    {
        esegui(QStringLiteral("INSERT INTO GR_OPZ_UTIL ( IDGR_OPZ_UTIL, IDGR_OPZ, IDSERIE_SERR, IDDUPLICATRICE ) "
                              "VALUES ( %1, %2, %3, %4 )")
                   .arg(++m_prossimo)
                   .arg(opz)
                   .arg(idSerie)
                   .arg(idDup));
    }
    // Ties the option group to a machine alone, with no lock series.
    void generico(int opz, int idDup)
    {
        esegui(QStringLiteral(
                   "INSERT INTO DUPLICAZIONI ( IDDUPLICAZIONE, IDGR_OPZ, IDDUPLICATRICE ) VALUES ( %1, %2, %3 )")
                   .arg(++m_prossimo)
                   .arg(opz)
                   .arg(idDup));
    }
    void comparativoParte(const QString& codice, const QString& articolo)
    {
        // Reuses the article's row when a kit has already made it: in riempiProva() "OR-1" is
        // linked to part 104, the one kit 1 holds.
        const int parte = id("PARTI", articolo, "IDPARTE, ART_PARTE", q(articolo));
        const int c = ++m_prossimo;
        esegui(QStringLiteral("INSERT INTO COMPARATIVI_PARTI ( IDCOMPARATIVO_PARTE, COMPARATIVO_PARTE, IDDITTACOMP ) "
                              "VALUES ( %1, %2, 1 )")
                   .arg(c)
                   .arg(q(codice)));
        esegui(QStringLiteral(
                   "INSERT INTO ASS_COMP_ACC ( IDASS_COMP_ACC, IDCOMPARATIVO_PARTE, IDPARTE ) VALUES ( %1, %2, %3 )")
                   .arg(++m_prossimo)
                   .arg(c)
                   .arg(parte));
    }

    // A JPEG of a size and colour.
    static void immagine(const QString& cartella, const QString& nome, int w, int h, QColor colore = Qt::darkGray)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colore);
        // The folder must end with a slash and the name must carry its extension, since they are
        // simply joined. A failure here marks the test as failed but returns only from this
        // helper.
        QVERIFY(img.save(cartella + nome, "JPG"));
    }

    // Declared before db, so it is destroyed after it: the database is closed before its folder is
    // removed.
    QTemporaryDir dir;
    QString cartella;
    std::unique_ptr<db::Database> db;

private:
    // Numbers already given, keyed by table and name, as in "MARCHE|ALBA".
    QHash<QString, int> m_id;
    // Raised before use, so the first number is 101, clear of the fixed lock system 1. One counter
    // serves all tables, so a drawn number never stands for two rows.
    int m_prossimo = 100;
};
