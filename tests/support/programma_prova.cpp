/*
 * Clears the window registry and its child factories before a test, and ends the program in order:
 * main window, remaining windows, then data.
 */
#include "support/programma_prova.h"

#include "core/modulomain.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"

void nessunaFinestra()
{
    finestre::azzera();
    for (const char* figlia :
         {finestre::Ricerca, finestre::RicercaStampa, finestre::ListaPers, finestre::RicercaAccessori})
        finestre::registerFactory(QString::fromLatin1(figlia), {});
}

void chiudiProgramma()
{
    delete Principale::istanza();
    finestre::azzera();
    ChiudiDati();
}
