#pragma once
// The checks in front of the list's print and of its key labels.

#include <QString>

namespace listapers {

class ListaPersonale;

// The list's document below the program folder: STAMPE/RicercaZT.PDF.
QString percorsoDocumentoLista();

// Before the print, in this order: a ticked entry (else text 20), the earlier document
// deleted (else text 22), a PDF reader registered (else text 23), and the user's
// go-ahead to text 24 (OK / Cancel; on Cancel the earlier document stays deleted). True
// when the print may go on.
bool controlliStampa(ListaPersonale& lista, const QString& percorsoPdf, const QString& percorsoAcrobat);

// Before the key labels: a ticked entry, else text 20.
bool controlliEtichette(ListaPersonale& lista);

} // namespace listapers
