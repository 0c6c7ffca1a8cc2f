#pragma once
// The program's text table: every caption, label and message that changes with the
// build's language, fetched by number. This build carries the French texts.

#include <QString>
#include <QVariantList>

// Appended to the names of language-dependent columns ("CATEGORIACAT" + CodiceLingua)
// and naming the software in the server's version check ("Vostrel_" + CodiceLingua).
inline constexpr const char CodiceLingua[] = "FRA";

// The first of the texts this build added to the old table (1001 on).
inline constexpr int PrimoTestoNostro = 1001;

// Returns text `numero` (1..137, or 1001 on for the texts this build added) with its
// placeholders replaced.
// `coppie` is read two by two: a placeholder ("|1"), then its value. Each pair
// replaces every exact, case-sensitive occurrence in the text produced by the pairs
// before it. Numbers are written as the user's locale writes them, without digit
// grouping. An unknown number yields an empty text; an empty placeholder and the
// last element of an odd-length list are ignored.
QString TestoRisorsa(int numero, const QVariantList& coppie = {});
