#pragma once
// Everything the PDF kit (pdfkit_haru.cpp) does inside libharu rather than through its
// documented calls, in one place. It is written against the 2.3 series' layout, and the
// configure step refuses any other version (CMakeLists.txt); the kit includes no other
// internal header and touches no structure member outside this file.
//
// What the kit relies on:
//  1. user pointers: `attr` of a stream and of a dictionary, for the callback streams
//     and the write callbacks below;
//  2. callback streams (HPDF_CallbackWriter_New, HPDF_CallbackReader_New) made on the
//     document's memory manager, HPDF_Stream_Write/WriteStr/Free, and a stream's `size`,
//     which counts the bytes written so that the cross-reference offsets stay right;
//  3. a dictionary's write callbacks `write_fn` (after its entries) and `after_write_fn`
//     (after its closing ">>"), its `stream` and `filter`, and object headers (`obj_id`,
//     `gen_no`, the XObject subclass bit);
//  4. the document's `mmgr`, `xref` (HPDF_Xref_Add) and save `stream`; HPDF_Dict_New,
//     HPDF_Dict_Add, HPDF_Number_New, HPDF_Page_GetInheritableItem;
//  5. a page's attributes: its graphics mode, content stream, `contents` dictionary, and
//     the state libharu keeps of what its operators wrote (graphics state: line width,
//     dash, stroke and fill colours and colour spaces, font, size and writing mode; text
//     matrix and position; path start and current point), which the kit keeps as
//     libharu would when it writes those operators itself;
//  6. HPDF_Page_GetLocalFontName, the name a font has in a page's resources (added there
//     at its first use, as HPDF_Page_SetFontAndSize adds it);
//  7. HPDF_SetError on a stream's or dictionary's error record, and HPDF_NEEDS_ESCAPE,
//     libharu's rule for escaping a byte of a text string.
//
// Why each is kept, measured against the same kit on libharu's public calls alone
// (bench_pdfkit, goal <= 3x the time of reading the JPEGs; the PDFs were byte for byte
// the same in every form):
//  - copying a JPEG file straight into the output, through our own save stream (1-4):
//    without it the kit takes 5.4x, and a catalogue's memory above the process rises from
//    13 to 38 MB (its goal is under 24 MB);
//  - writing the page operators ourselves (5-7): without it 3.2-3.5x against 2.9-3.0x;
//  - keeping page contents in our own buffers, compressed on two threads (3, 5): without
//    it the kit alone is no slower, but the accessories catalogue, whose pages carry
//    the most drawing, went from about 1x to 1.7-2.9x its picture reading (goal 3x).
// On the public calls alone the kit took 6.3x.

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_font.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <hpdf_utils.h>

static_assert(HPDF_MAJOR_VERSION == 2 && HPDF_MINOR_VERSION == 3,
              "the PDF kit relies on libharu 2.3's internal layout");

namespace haru {

// --- 1. user pointers ---
template <class T> T* utente(HPDF_Stream s) { return static_cast<T*>(s->attr); }
template <class T> T* utente(HPDF_Dict d) { return static_cast<T*>(d->attr); }

// --- 2. streams ---
// A stream that hands every write to `scrivi`, with `dati` as its user pointer.
inline HPDF_Stream nuovoScrittore(HPDF_Doc doc, HPDF_Stream_Write_Func scrivi, void* dati)
{
    HPDF_Stream s = HPDF_CallbackWriter_New(doc->mmgr, scrivi, dati);
    if (s)
        s->attr = dati;
    return s;
}
// A stream read through the callbacks, with `dati` as its user pointer.
inline HPDF_Stream nuovoLettore(HPDF_Doc doc, HPDF_Stream_Read_Func leggi, HPDF_Stream_Seek_Func cerca,
                                HPDF_Stream_Tell_Func dove, HPDF_Stream_Size_Func quanto, void* dati)
{
    HPDF_Stream s = HPDF_CallbackReader_New(doc->mmgr, leggi, cerca, dove, quanto, dati);
    if (s)
        s->attr = dati;
    return s;
}
inline void libera(HPDF_Stream s) { HPDF_Stream_Free(s); }
inline HPDF_STATUS scrivi(HPDF_Stream s, const void* dati, HPDF_UINT n)
{
    return HPDF_Stream_Write(s, static_cast<const HPDF_BYTE*>(dati), n);
}
inline HPDF_STATUS scrivi(HPDF_Stream s, const char* testo) { return HPDF_Stream_WriteStr(s, testo); }
// Bytes that went into the output past libharu, counted as its own.
inline void contaScrittiAParte(HPDF_Stream s, HPDF_UINT n) { s->size += n; }
// The document's save stream: HPDF_SaveToStream writes into it when one is set. The
// stream set before, if any, is freed; nullptr frees the current one.
inline void impostaFlussoSalvataggio(HPDF_Doc doc, HPDF_Stream s)
{
    if (doc->stream)
        HPDF_Stream_Free(doc->stream);
    doc->stream = s;
}

// --- 3. dictionaries and objects ---
// Object number and generation of an object held in the cross-reference table.
inline unsigned numeroOggetto(HPDF_Dict d) { return unsigned(d->header.obj_id & 0x00FFFFFF); }
inline unsigned numeroOggetto(HPDF_Number n) { return unsigned(n->header.obj_id & 0x00FFFFFF); }
inline unsigned generazione(HPDF_Dict d) { return unsigned(d->header.gen_no); }
// The stream a dictionary holds (a page's contents).
inline HPDF_Stream flusso(HPDF_Dict d) { return d->stream; }

// --- 4. the document's objects ---
// A new, empty dictionary in the cross-reference table; nullptr when libharu refused (its
// error is set; a failed Add frees the dictionary).
inline HPDF_Dict nuovoDizionario(HPDF_Doc doc)
{
    HPDF_Dict d = HPDF_Dict_New(doc->mmgr);
    if (!d || HPDF_Xref_Add(doc->xref, d) != HPDF_OK)
        return nullptr;
    return d;
}
// A picture dictionary written by the callbacks, with `dati` as its user pointer:
// `voci` after libharu's own entries (there are none), `dopo` after its closing ">>".
// Marked an XObject, as libharu's image loader marks its own.
inline void scrittoDallaKit(HPDF_Dict d, void* dati, HPDF_Dict_OnWriteFunc voci, HPDF_Dict_AfterWriteFunc dopo)
{
    d->header.obj_class |= HPDF_OSUBCLASS_XOBJECT;
    d->attr = dati;
    d->write_fn = voci;
    d->after_write_fn = dopo;
}
// A number object in the cross-reference table; nullptr when libharu refused.
inline HPDF_Number nuovoNumero(HPDF_Doc doc, HPDF_INT32 valore)
{
    HPDF_Number n = HPDF_Number_New(doc->mmgr, valore);
    if (!n || HPDF_Xref_Add(doc->xref, n) != HPDF_OK)
        return nullptr;
    return n;
}
// A dictionary of the page's resources under `chiave`, written by `voci`, with `dati`
// as its user pointer; nullptr when libharu refused.
inline HPDF_Dict nuovaRisorsa(HPDF_Doc doc, HPDF_Page page, const char* chiave, void* dati, HPDF_Dict_OnWriteFunc voci)
{
    auto risorse = static_cast<HPDF_Dict>(HPDF_Page_GetInheritableItem(page, "Resources", HPDF_OCLASS_DICT));
    HPDF_Dict d = risorse ? HPDF_Dict_New(doc->mmgr) : nullptr;
    if (!d || HPDF_Dict_Add(risorse, chiave, d) != HPDF_OK)
        return nullptr;
    d->attr = dati;
    d->write_fn = voci;
    return d;
}

// --- 5. pages ---
inline HPDF_PageAttr attributi(HPDF_Page page) { return static_cast<HPDF_PageAttr>(page->attr); }
// Outside any text or path object: where the page's own operators may be written.
inline bool descrivePagina(HPDF_Page page) { return attributi(page)->gmode == HPDF_GMODE_PAGE_DESCRIPTION; }
// Closes a text or path object left open, as libharu would when saving.
inline void chiudiOggettoAperto(HPDF_Page page)
{
    const HPDF_UINT16 modo = attributi(page)->gmode;
    if (modo == HPDF_GMODE_TEXT_OBJECT)
        HPDF_Page_EndText(page);
    else if (modo == HPDF_GMODE_PATH_OBJECT)
        HPDF_Page_EndPath(page);
}
// Where libharu writes the page's operators.
inline void instradaOperatori(HPDF_Page page, HPDF_Stream s) { attributi(page)->stream = s; }
// The page's contents dictionary.
inline HPDF_Dict contenuti(HPDF_Page page) { return attributi(page)->contents; }
// libharu compresses the page's contents when saving.
inline bool compressoAlSalvataggio(HPDF_Dict contenuti) { return contenuti->filter == HPDF_STREAM_FILTER_FLATE_DECODE; }
// The contents become `lettore`'s bytes, written as they are, with `filtro` writing
// their filter entry.
inline void sostituisciContenuti(HPDF_Dict contenuti, HPDF_Stream lettore, HPDF_Dict_OnWriteFunc filtro)
{
    HPDF_Stream_Free(contenuti->stream);
    contenuti->stream = lettore;
    contenuti->filter = HPDF_STREAM_FILTER_NONE;
    contenuti->write_fn = filtro;
}

// The state libharu keeps after the operators the kit wrote itself.
// "w", "d" (two-number dash or none), "RG":
inline void annotaPenna(HPDF_Page page, HPDF_REAL larghezza, const HPDF_UINT16* tratteggio, HPDF_REAL r, HPDF_REAL g,
                        HPDF_REAL b)
{
    HPDF_GState s = attributi(page)->gstate;
    s->line_width = larghezza;
    s->dash_mode = HPDF_DashMode{};
    if (tratteggio) {
        s->dash_mode.ptn[0] = tratteggio[0];
        s->dash_mode.ptn[1] = tratteggio[1];
        s->dash_mode.num_ptn = 2;
    }
    s->rgb_stroke = {r, g, b};
    s->cs_stroke = HPDF_CS_DEVICE_RGB;
}
// "rg":
inline void annotaRiempimento(HPDF_Page page, HPDF_REAL r, HPDF_REAL g, HPDF_REAL b)
{
    HPDF_GState s = attributi(page)->gstate;
    s->rgb_fill = {r, g, b};
    s->cs_fill = HPDF_CS_DEVICE_RGB;
}
// "BT", "Tf", "Tm", "ET" (after an "rg"):
inline void annotaTesto(HPDF_Page page, HPDF_Font font, HPDF_REAL dimensione, const HPDF_TransMatrix& matrice)
{
    HPDF_PageAttr a = attributi(page);
    a->gstate->font = font;
    a->gstate->font_size = dimensione;
    a->gstate->writing_mode = static_cast<HPDF_FontAttr>(font->attr)->writing_mode;
    a->text_matrix = matrice;
    a->text_pos = {0, 0};
}
// A path begun at (x, y) ("m" or "re") and painted.
inline void annotaPercorso(HPDF_Page page, HPDF_REAL x, HPDF_REAL y)
{
    HPDF_PageAttr a = attributi(page);
    a->str_pos = {x, y};
    a->cur_pos = {0, 0};
}

// --- 6. fonts ---
inline const char* nomeLocaleFont(HPDF_Page page, HPDF_Font font) { return HPDF_Page_GetLocalFontName(page, font); }

// --- 7. errors and escapes ---
inline HPDF_STATUS guasto(HPDF_Stream s, HPDF_STATUS codice) { return HPDF_SetError(s->error, codice, 0); }
inline HPDF_STATUS guasto(HPDF_Dict d, HPDF_STATUS codice) { return HPDF_SetError(d->error, codice, 0); }
inline bool daEscapare(HPDF_BYTE c) { return HPDF_NEEDS_ESCAPE(c); }

} // namespace haru
