/*
 * Creates a scratch catalogue on disk and fills it with plain SQL inserts, so that a search can
 * run against rows the test chose itself. The constructor leaves a usable database; the helpers
 * may then be called in any order, because each one first looks up or creates the profile, brand,
 * make or company it refers to. Hash tables and a set of keys remember what has been inserted, so
 * parent rows are shared between calls, while vehicle applications, competitor links, substitute
 * names and machine links are added anew on every call. One counter supplies most ids.
 */
#pragma once
// A small catalogue for the key-search tests: an empty catalogue database (structure
// and saved queries) in a temporary program folder, and helpers that publish
// profiles, vehicles, competitor codes, substitute names and machines row by row.

#include "core/modulomain.h"
#include "core/schema.h"
#include "core/verificaquery.h"
#include "platform/engine.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class CatalogoProva {
public:
    // The steps depend on each other: the paths are set before PercorsoDB is read, the structure
    // must exist before VerificaQuery works on the database, and the first insert comes last. A
    // failure to create the file or the structure ends the program through qFatal, since no test
    // could run without them.
    CatalogoProva()
    {
        cartella = dir.path();
        // mkpath also creates missing parents, so "Img/Thumb" brings "Img" with it.
        for (const char* sotto : {"DB", "Img/Thumb", "Img/Front", "Img/Profili", "IMMAGINI"})
            QDir(cartella).mkpath(QLatin1String(sotto));
        ImpostaPercorsi(cartella);
        auto creato = db::Database::create(PercorsoDB);
        if (!creato.ok())
            qFatal("catalogue: %s", qPrintable(creato.fault().text));
        db = std::move(creato).value();
        if (const db::Esito<void> creata = schema::CreaCatalogo(*db); !creata.ok())
            qFatal("catalogue: %s", qPrintable(creata.fault().text));
        VerificaQuery(*db);
        // Company 1 is the default `ditta` of profilo(), so this row is the owner of the own
        // profiles.
        esegui(QStringLiteral("INSERT INTO DITTE ( IDDITTA, DITTA, ORDINE ) VALUES ( 1, 'VOSTREL', 0 )"));
    }

    // Any failed statement stops the whole test program with the database's error and the SQL
    // text, so a broken fixture can't pass for a wrong search result.
    void esegui(const QString& sql)
    {
        if (!db->execute(sql))
            qFatal("fixture: %s\n%s", qPrintable(db->lastError()), qPrintable(sql));
    }

    // The statements put no quotes around their text markers, so the literal returned here has to
    // bring its own.
    static QString q(const QString& s) { return db::sqlText(s); }

    // The given name goes into the French column and the Italian one gets a suffix: "cadenas" is
    // stored as "cadenas IT" and "cadenas". A test can thus tell which of the two columns was
    // read.
    void categoria(int id, const QString& nome, int ordine)
    {
        esegui(QStringLiteral("INSERT INTO CATEGORIECAT ( IDCATEGORIACAT, CATEGORIACAT, CATEGORIACATFRA, ORDINE ) "
                              "VALUES ( %1, %2, %3, %4 )")
                   .arg(id)
                   .arg(q(nome + QStringLiteral(" IT")), q(nome))
                   .arg(ordine));
    }

    // Returns the id of the brand, inserting it on first use. Brands are numbered 1, 2, 3 from the
    // size of the table, apart from m_id, so entries must not be removed from m_marche. The lookup
    // is case-sensitive.
    int marca(const QString& nome)
    {
        if (m_marche.contains(nome))
            return m_marche[nome];
        const int id = int(m_marche.size()) + 1;
        esegui(QStringLiteral("INSERT INTO MARCHE ( IDMARCA, MARCA ) VALUES ( %1, %2 )").arg(id).arg(q(nome)));
        m_marche[nome] = id;
        return id;
    }

    // Returns the id of a code within a company, inserting it on first use. The key joins both, as
    // in "K1|1", so the same code can exist once for the own company and once for a competitor.
    int profilo(const QString& codice, int ditta = 1)
    {
        const QString chiave = codice + u'|' + QString::number(ditta);
        if (m_profili.contains(chiave))
            return m_profili[chiave];
        const int id = ++m_id;
        esegui(QStringLiteral("INSERT INTO PROFILI ( IDPROFILO, PROFILO, IDDITTA ) VALUES ( %1, %2, %3 )")
                   .arg(id)
                   .arg(q(codice))
                   .arg(ditta));
        m_profili[chiave] = id;
        return id;
    }

    // Publishes an own profile under a brand in a category with a front picture.
    void pubblica(const QString& codice, const QString& nomeMarca, int cat, int frontale, bool novita = false,
                  QDate data = QDate(2010, 1, 1), const QString& jpg = QString())
    {
        // On a fresh catalogue, K1 under ABUS in category 3 with front 10 gives profile 1001,
        // brand 1, and then the rows 1002, 1003 and 1004 in the three tables below. The same call
        // again inserts nothing.
        const int p = profilo(codice);
        const int m = marca(nomeMarca);
        const QString pm = QStringLiteral("%1|%2|%3").arg(p).arg(m).arg(cat);
        if (!m_fatti.contains(pm)) {
            m_fatti.insert(pm);
            esegui(QStringLiteral("INSERT INTO PROF_MARCHE ( IDPROF_MARCA, IDPROFILO, IDMARCA, IDCATEGORIACAT ) "
                                  "VALUES ( %1, %2, %3, %4 )")
                       .arg(++m_id)
                       .arg(p)
                       .arg(m)
                       .arg(cat));
        }
        // A publication belongs to a profile and a category, not to a brand. Publishing the same
        // profile there under a second brand adds only the brand link, and the `novita` and `data`
        // of that later call have no effect.
        const QString pub = QStringLiteral("pub|%1|%2").arg(p).arg(cat);
        if (!m_fatti.contains(pub)) {
            m_fatti.insert(pub);
            esegui(QStringLiteral("INSERT INTO PUBBLICAZIONI ( IDPUBBLICAZIONE, IDPROFILO, IDCATEGORIACAT, NOVITA, "
                                  "DATAPUB, POSIZIONE ) VALUES ( %1, %2, %3, %4, %5, 1 )")
                       .arg(++m_id)
                       .arg(p)
                       .arg(cat)
                       .arg(novita ? 1 : 0)
                       .arg(db::daySerialLiteral(db::toDaySerial(data.year(), data.month(), data.day()))));
        }
        // One row per profile and front number. The picture name defaults to the profile code, and
        // a different `jpg` in a later call for the same pair is ignored.
        const QString fr = QStringLiteral("fr|%1|%2").arg(p).arg(frontale);
        if (!m_fatti.contains(fr)) {
            m_fatti.insert(fr);
            esegui(QStringLiteral("INSERT INTO CORRISPONDENZE ( IDCORRISPONDENZA, IDPROFILO, FRONTALE, ORDINE, "
                                  "PROFILO ) VALUES ( %1, %2, %3, 1, %4 )")
                       .arg(++m_id)
                       .arg(p)
                       .arg(frontale)
                       .arg(q(jpg.isEmpty() ? codice : jpg)));
        }
    }

    // A vehicle application of a profile in a (vehicle) category, with its transponder
    // (1: none).
    void veicolo(const QString& codice, int cat, const QString& make, const QString& modello, int annoDa = 0,
                 int annoA = 0, int transponder = 1)
    {
        const int p = profilo(codice);
        if (!m_make.contains(make)) {
            // The insert below reads m_id again, so nothing may draw another number between these
            // two statements.
            m_make[make] = ++m_id;
            esegui(QStringLiteral("INSERT INTO MARCHEAUTO ( IDMARCAAUTO, MARCAAUTO ) VALUES ( %1, %2 )")
                       .arg(m_id)
                       .arg(q(make)));
        }
        // The end year is not part of the key: the same make, model and start year with another
        // `annoA` reuses the first row and keeps its end year.
        const QString chiaveMod = make + u'|' + modello + u'|' + QString::number(annoDa);
        if (!m_modelli.contains(chiaveMod)) {
            m_modelli[chiaveMod] = ++m_id;
            esegui(QStringLiteral("INSERT INTO MODAUTO ( IDMODAUTO, IDMARCAAUTO, MODAUTO, ANNODA, ANNOA ) "
                                  "VALUES ( %1, %2, %3, %4, %5 )")
                       .arg(m_id)
                       .arg(m_make[make])
                       .arg(q(modello))
                       .arg(annoDa)
                       .arg(annoA));
        }
        // The first vehicle of a category also creates the rows that tie it to a usage. Their ids
        // are computed as cat * 100, so category 2 gets 200, and the final insert can refer to
        // them without a lookup.
        const QString cu = QStringLiteral("cu|%1").arg(cat);
        if (!m_fatti.contains(cu)) {
            m_fatti.insert(cu);
            esegui(QStringLiteral("INSERT INTO CATEGORIE ( IDCATEGORIA ) VALUES ( %1 )").arg(cat * 100));
            esegui(QStringLiteral("INSERT INTO ASSCATEGORIE ( IDASSCATEGORIA, IDCATEGORIA, IDCATEGORIACAT ) "
                                  "VALUES ( %1, %2, %3 )")
                       .arg(++m_id)
                       .arg(cat * 100)
                       .arg(cat));
            esegui(QStringLiteral("INSERT INTO PROF_CAT_UTIL ( IDPROF_CAT_UTIL, IDCATEGORIA, IDUTILIZZO ) "
                                  "VALUES ( %1, %2, 2 )")
                       .arg(cat * 100)
                       .arg(cat * 100));
        }
        // Kept in a variable because the next insert draws a further number from m_id and still
        // has to point at this application.
        const int pa = ++m_id;
        esegui(QStringLiteral("INSERT INTO PROF_AUTO ( IDPROF_AUTO, IDMARCAAUTO, IDMODAUTO, IDTRANSPONDER ) "
                              "VALUES ( %1, %2, %3, %4 )")
                   .arg(pa)
                   .arg(m_make[make])
                   .arg(m_modelli[chiaveMod])
                   .arg(transponder));
        esegui(QStringLiteral("INSERT INTO PROF_AUTO_UTIL ( IDPROF_AUTO_UTIL, IDPROFILO, IDPROF_AUTO, "
                              "IDPROF_CAT_UTIL ) VALUES ( %1, %2, %3, %4 )")
                   .arg(++m_id)
                   .arg(p)
                   .arg(pa)
                   .arg(cat * 100));
    }

    // A competitor's code for an own profile.
    void comparativo(const QString& codice, const QString& ditta, const QString& suo)
    {
        // The size is read after the new entry is in the table, so the first competitor gets
        // ORDINE 1 and follows the own company, which has 0.
        if (!m_ditte.contains(ditta)) {
            m_ditte[ditta] = ++m_id;
            esegui(QStringLiteral("INSERT INTO DITTE ( IDDITTA, DITTA, ORDINE ) VALUES ( %1, %2, %3 )")
                       .arg(m_id)
                       .arg(q(ditta))
                       .arg(m_ditte.size()));
        }
        const int p = profilo(codice);
        // The competitor's code is itself a row of PROFILI, filed under that company's id; the
        // comparison row merely joins two profiles.
        const int c = profilo(suo, m_ditte[ditta]);
        esegui(QStringLiteral("INSERT INTO COMPARATIVI ( IDCOMPARAZIONE, IDPROFILO, IDCOMPARATIVO, IDTRANSPONDER ) "
                              "VALUES ( %1, %2, %3, 1 )")
                   .arg(++m_id)
                   .arg(p)
                   .arg(c));
    }

    void sostituto(const QString& nomeMarca, int cat, const QString& nome, bool principale)
    {
        // marca() may insert the brand while the arguments are being built, so the brand's row
        // exists before this one is written.
        esegui(QStringLiteral("INSERT INTO MARCHESOST ( IDMARCASOST, IDMARCA, IDCATEGORIACAT, SOSTITUTIVO, "
                              "PRINCIPALE ) VALUES ( %1, %2, %3, %4, %5 )")
                   .arg(++m_id)
                   .arg(marca(nomeMarca))
                   .arg(cat)
                   .arg(q(nome))
                   .arg(principale ? 1 : 0));
    }

    void duplicatrice(const QString& codice, const QString& nome)
    {
        if (!m_dup.contains(nome)) {
            m_dup[nome] = ++m_id;
            esegui(QStringLiteral("INSERT INTO DUPLICATRICI ( IDDUPLICATRICE, DUPLICATRICE ) VALUES ( %1, %2 )")
                       .arg(m_id)
                       .arg(q(nome)));
        }
        // profilo() may draw its own number from m_id here and insert the profile first; the two
        // ids still differ because each increment is used once.
        esegui(QStringLiteral("INSERT INTO ASS_DUP_CHIAVI ( IDASS_DUP_CHIAVE, IDDUPLICATRICE, IDPROFILO ) "
                              "VALUES ( %1, %2, %3 )")
                   .arg(++m_id)
                   .arg(m_dup[nome])
                   .arg(profilo(codice)));
    }

    // A picture file of `w` x `h` pixels below a folder value (PercorsoThumb...).
    static void immagine(const QString& cartella, const QString& nome, int w, int h, QColor colore = Qt::darkGray)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colore);
        // The folder and name are joined without a separator, so the folder value must end with
        // one. The data is JPEG whatever extension the name has.
        img.save(cartella + nome, "JPG");
    }

    // The rows of RISRICERCA as "PROFILO|MARCA|FRONTALE|IDCATEGORIACAT", in key order.
    QStringList righeRisultato()
    {
        QStringList out;
        auto rs = db->openRecordset(QStringLiteral("SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT FROM RISRICERCA "
                                                   "ORDER BY IDRISRICERCA"),
                                    db::dbOpenSnapshot);
        // A recordset that doesn't open yields an empty list, just like a table without rows.
        for (; rs && !rs->eof(); rs->moveNext())
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(),
                            rs->value(3).toString());
        return out;
    }

    // Declared before `db` on purpose to keep: members are destroyed in reverse order, so the
    // database goes before the temporary folder is deleted.
    QTemporaryDir dir;
    QString cartella;
    std::unique_ptr<db::Database> db;

private:
    // Incremented before use, so the first id handed out is 1001. The tables share the sequence,
    // which leaves gaps within each of them.
    int m_id = 1000;
    QHash<QString, int> m_marche, m_profili, m_make, m_modelli, m_ditte, m_dup;
    // Keys of links already inserted. The tags "pub", "fr" and "cu" keep the kinds apart; a brand
    // link has three bare numbers, such as "1001|1|3".
    QSet<QString> m_fatti;
};
