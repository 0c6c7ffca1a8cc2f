#pragma once
// An outcome's value in a test, or the test function failed with the fault's words.
//
//   VO_VALORE(auto d, db::Database::open(percorso));
//
// declares `d` with the value of a step that worked; when the step failed it fails the
// test function where it stands, with the fault's words (as QVERIFY does), and returns
// from it: a catalogue that cannot be opened fails one test, not the whole test program
// (asking value() of a failed outcome stops the program). In a function that returns a
// value, VO_VALORE_O names what it returns then.

#include "platform/esito.h"

#include <QTest>

#include <utility>

#define VO_ESITO_UNISCI2(a, b) a##b
#define VO_ESITO_UNISCI(a, b) VO_ESITO_UNISCI2(a, b)

#define VO_VALORE_O(dichiarazione, espressione, ...)                                                                   \
    auto VO_ESITO_UNISCI(voEsito_, __LINE__) = (espressione);                                                          \
    if (!VO_ESITO_UNISCI(voEsito_, __LINE__).ok()) {                                                                   \
        QTest::qFail(qUtf8Printable(QStringLiteral(#espressione ": ")                                                  \
                                    + VO_ESITO_UNISCI(voEsito_, __LINE__).fault().text),                               \
                     __FILE__, __LINE__);                                                                              \
        return __VA_ARGS__;                                                                                            \
    }                                                                                                                  \
    dichiarazione = std::move(VO_ESITO_UNISCI(voEsito_, __LINE__)).value()

#define VO_VALORE(dichiarazione, espressione) VO_VALORE_O(dichiarazione, espressione, )
