/*
 * Maps fixed numbers to the Spanish texts the updater shows, through one switch without state.
 * Callers pass the numbers as literals, so a number must keep its meaning when a text is reworded.
 * The accented letters stand directly in the source, so the file must stay in the encoding the
 * compiler reads.
 */
#include "updater/testi.h"

namespace updater {

QString TestoUpdate(int numero)
{
    switch (numero) {
    // Used as the title of most of the main window's message boxes, not as a message.
    case 1:
        return QStringLiteral("VOSTREL - Software Update 1.0.0");
    case 4:
        return QStringLiteral("Actualización completada con éxito");
    case 6:
        return QStringLiteral("SÍ");
    case 7:
        return QStringLiteral("NO");
    // The text holds no figure: a caller that shows the size has to put the number in itself.
    case 8:
        return QStringLiteral("Tamaño del fichero a descargar: KB");
    case 9:
        return QStringLiteral("¿Proceder con la actualización?");
    case 10:
        return QStringLiteral("¡Imposible conectar con el servidor!");
    // Texts 11 to 13 are the captions of the main window's three buttons, set in Form_Load.
    case 11:
        return QStringLiteral("ACTUALIZACIÓN");
    case 12:
        return QStringLiteral("CANCELAR");
    case 13:
        return QStringLiteral("CERRAR");
    case 14:
        return QStringLiteral("VOSTREL - Software Update 1.0.0");
    // Follows 16 in the question phase: 16 shows while connecting, 15 once connected. The
    // downloads pair 16 with 17 in the same way.
    case 15:
        return QStringLiteral("BÚSQUEDA DE LA  ACTUALIZACIÓN");
    case 16:
        return QStringLiteral("CONEXIÓN AL SERVIDOR EN CURSO");
    case 17:
        return QStringLiteral("DESCARGA  ACTUALIZACIÓN");
    case 18:
        return QStringLiteral("Actualización no disponible !");
    // Asked with a retry and a cancel button, where cancelling ends the updater.
    case 19:
        return QStringLiteral("¡Ocurrió un error durante la conexión!");
    case 20:
        return QStringLiteral("¡No se ha podido completar la actualización! "
                              "Se ha restablecido la versión anterior.");
    // Carries no account of what became of the program; FrmMain adds it as a second line below
    // text 30.
    case 21:
        return QStringLiteral("No queda espacio libre en el disco. "
                              "Libere espacio e intente de nuevo la actualización.");
    case 22:
        return QStringLiteral("Una actualización interrumpida no se había completado: "
                              "se ha restablecido la versión anterior.");
    case 23:
        return QStringLiteral("Se ha completado una actualización que había quedado interrumpida.");
    case 24:
        return QStringLiteral("¡No se ha podido restablecer la versión anterior! Algunos ficheros del programa "
                              "no se han podido reponer. Se volverá a intentar en el próximo inicio.");
    case 25:
        return QStringLiteral("Ya hay una actualización en curso en esta carpeta del programa. "
                              "Espere a que termine.");
    case 26:
        return QStringLiteral("El registro de una actualización interrumpida (Update.jnl) no se puede leer: "
                              "la carpeta del programa no se ha podido restablecer. Reinstale el programa.");
    // The wording names a retry and a cancel button, so the box that shows it must offer both.
    case 27:
        return QStringLiteral("El catálogo VOSTREL sigue abierto y la actualización no se puede instalar mientras "
                              "se está usando. Cierre el catálogo y pulse Reintentar; con Cancelar no se instala "
                              "nada.");
    case 28:
        return QStringLiteral("Una actualización interrumpida no se ha podido deshacer del todo: falta la copia de "
                              "algunos ficheros del programa. Ejecute de nuevo la actualización o reinstale el "
                              "programa.");
    case 29:
        return QStringLiteral("La actualización está instalada, pero no se ha podido escribir el fichero Vostrel.cfg "
                              "con la nueva versión. Se completará en el próximo inicio.");
    case 30:
        return QStringLiteral("¡No se ha podido completar la actualización! El programa no se ha modificado.");
    // The gaps 2, 3 and 5 end here as well.
    default:
        return QString();
    }
}

} // namespace updater
