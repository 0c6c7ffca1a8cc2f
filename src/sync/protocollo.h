#pragma once
// The data service's protocol as the synchronisation speaks it: the addresses of the
// update page and of the data service, the requests of a run, and the reading of
// their replies. Nothing here touches the database or the network.

#include <QString>
#include <QVariant>

namespace sinc {

// The update host's root (ending in "/"): VOSTREL_UPDATE_URL when set, otherwise the
// build's https default.
QString IndirizzoAggiornamenti();

// A query value percent-encoded: letters, digits and - . _ ~ stay, every other byte of
// its Windows-1252 form becomes "%" and two hexadecimal digits.
QString codificaValore(const QString& valore);
// A file name percent-encoded as one segment of a URL path.
QString codificaSegmento(const QString& nome);

// The requests of a run.
QString urlVersione(const QString& base, const QString& software, const QString& relise);
QString urlConteggio(const QString& base, const QString& tabella, const QString& nomeId, const QString& datamod);
QString urlPagina(const QString& base, const QString& tabella, int sezione, const QString& nomeId,
                  const QString& datamod);

// The release sent in the version check: major.minor.revision of a version text
// ("1.0.0", "3.4.0.12" gives "3.4.12" as the version file holds major.minor.0.revision).
QString reliseDaVersione(const QString& versione);

// What the update page said.
enum class EsitoVersione {
    NessunAggiornamento, // exactly "UpD@UPD_NX KO" CR LF
    Aggiornamento,       // the first line carries the update manifest's marker "@UPD_NX OK", or
                         // the reply begins with "UpD@UPD_NX KO" but is not that line exactly
    NonValida,           // anything else: an error page, a cut reply... (a failed request)
};
EsitoVersione leggiVersione(const QString& risposta);

// The count of a count reply: the text before the first CR LF as a 32-bit decimal
// number; 0 when there is no CR LF or the line is no such number.
qint32 leggiConteggio(const QString& risposta);

// The more-pages flag of a page: the text before the first CR, read as a whole number
// from 0 to 255; 0 otherwise.
int leggiFlag(const QString& pagina);

// Whether a page reply is a page at all, and its more-pages flag. Its first line (the text
// before the first CR) must be a whole number from 0 to 255, ended by CR LF; a reply
// without CR LF is a page only when it is the flag 0 alone (a table with nothing to
// send). Anything else (an error page sent with status 200, a flag cut short) is no page.
//
// Text after the last CR LF is no row and ends the page (a blank, a lone LF, a comment a
// web host appends), unless the reply's end was the connection's close
// (`finePerChiusura`) and that text is the start of a row (it holds "=" or "|"): then
// the transfer was cut mid-row. A reply cut short otherwise (fewer bytes than its length,
// chunks not ended) never reaches here: the transfer fails. A close exactly after a whole
// row, or within the first field name of the next, looks like a whole page.
enum class FormaPagina { Intera, NonPagina, Tagliata };
FormaPagina flagPagina(const QString& pagina, bool finePerChiusura, int* flag);

// The stamp sent to the data service: the stored stamp (Null = 1900-01-01) plus two
// seconds, as days from 1900-01-01, 15 significant digits, exponent form below 0.0001
// ("2.31481481481481E-05", "41003.4166898148").
QString DataPerServer(const QVariant& data);

// A row's date value: the longest leading part that reads as a number with a point as
// decimal sign; 0 when there is none.
double leggiDataRiga(const QString& valore);
double leggiDataRiga(QStringView valore);

// The yes/no rule of a row's value: FALSO and FALSE (any case) are false, anything
// else true, the empty value included.
bool leggiSiNo(const QString& valore);

} // namespace sinc
