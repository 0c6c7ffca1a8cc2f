/*
 * Turns a text number and a list of placeholder/value pairs into a finished message for the user.
 * Two constant tables hold the wording, and a text's number is its position in one of them, so
 * entries can be reworded in place but not moved, removed or inserted. TestoRisorsa picks the
 * entry and then fills in the pairs one after another, passing both halves of each pair through
 * comeTesto so that numbers come out in the locale's style. The tables are never written to: each
 * call works on a QString of its own.
 */
#include "core/testi.h"

#include <QLocale>

#include <cmath>
#include <iterator>

namespace {

// Numbers 1..137 in order, without gaps; identical words under two numbers stay two
// entries. Source file is UTF-8.
const char* const kTesti[] = {
    /*   1 */ "LISTE DES REFERENCES",
    /*   2 */ "LISTE DES REFERENCES",
    /*   3 */ "PROCHAIN",
    /*   4 */ "EFFACER",
    /*   5 */ "CATALOGUE",
    /*   6 */ "RENTRER LES DONNEES",
    /*   7 */ "RENTRER LES IMAGES",
    /*   8 */ "TRAITER LES DONNEES",
    /*   9 */ "ELABORER LE CATALOGUE",
    /*  10 */ "ELABORER L' INDICE",
    /*  11 */ "SVP, ATTENDRE",
    /*  12 */ "Etiquette de la clef",
    /*  13 */ "INFO",
    /*  14 */ "FERMER",
    /*  15 */ "ELIMINER",
    /*  16 */ "TOUT",
    /*  17 */ "AUCUN",
    /*  18 */ "ETIQUETTES",
    /*  19 */ "CATALOGUE",
    /*  20 */ "Aucun profil selectionne !",
    /*  21 */ "Vous voulez effacer le profil selectionne ?",
    /*  22 */ "Effacez le document PDF!",
    /*  23 */ "Installez avant Acrobat Reader (inclus dans le CD)",
    /*  24 */ "Elaborer le document imprimable ? (Cette operation peut durer quelques secondes)",
    /*  25 */ "MARGES",
    /*  26 */ "IMPRIMER",
    /*  27 */ "OPTION DE MARQUE",
    /*  28 */ "PERSONNALISATION DE LA MARQUE",
    /*  29 */ "IMAGE ACTUELLE",
    /*  30 */ "Dim. Max (Pixel) 170 x 140",
    /*  31 */ "CHANGER L' IMAGE",
    /*  32 */ "RESTAURER",
    /*  33 */ "Image assez grande !",
    /*  34 */ "Changement comple !",
    /*  35 */ "Une erreur est arrivee pendant le telechargement de l'archive!",
    /*  36 */ "OPTION DE CONNEXION",
    /*  37 */ "NUMERO DU PROXY",
    /*  38 */ "NUMERO DU PORT",
    /*  39 */ "APPLIQUER",
    /*  40 */ "SVP, reinitialisez le catalogue interactif pour appliquer les changements !",
    /*  41 */ "Chercher",
    /*  42 */ "Voir le catalogue",
    /*  43 */ "Generer le document PDF",
    /*  44 */ "Generer le catalogue du pays",
    /*  45 */ "Liste",
    /*  46 */ "Actualisation",
    /*  47 */ "Options",
    /*  48 */ "Connection",
    /*  49 */ "Marque",
    /*  50 */ "Info",
    /*  51 */ "Sortir",
    /*  52 */ "LOGIN",
    /*  53 */ "USAGER ET LE MOT DE PASSE",
    /*  54 */ "USAGER",
    /*  55 */ "MOT DE PASSE",
    /*  56 */ "CONFIRMER",
    /*  57 */ "Il est arrive une erreur lors de la connexion !",
    /*  58 */ "Erreur de login !",
    /*  59 */ "CATEGORIE",
    /*  60 */ "SERRURE",
    /*  61 */ "MARQUE DU VEHICULE",
    /*  62 */ "MODELE DU VEHICULE",
    /*  63 */ "DEPUIS LA DATE",
    /*  64 */ "NOUVEAUTE",
    /*  65 */ "VOSTREL",
    /*  66 */ "COMPARATIVE",
    /*  67 */ "Texte complet",
    /*  68 */ "Texte partial",
    /*  69 */ "AJOUTER A LA LISTE",
    /*  70 */ "CHERCHER",
    /*  71 */ "EFFACER",
    /*  72 */ "EN TRAIN DE CHERCHER...",
    /*  73 */ "AUCUN PRODUIT TROUVE AVEC CES PARAMETRES!",
    /*  74 */ "PAYS",
    /*  75 */ "Transponder",
    /*  76 */ "IMPRIMER LA LISTE",
    /*  77 */ "ACTUALISATION",
    /*  78 */ "Il y a de nouvelles donnees disponibles. Proceder avec l'actualisation ?",
    /*  79 */ "Actualisation pas disponible !",
    /*  80 */ "Actualisation completee avec succes. Vous vouleez actualiser le catalogue local ?",
    /*  81 */
    "Il est imposible de creer le document imprimable. Pour actualiser le catalogue, installez avant Acrobat Reader inclus dans le CD et selectionner \"Generer\" dans le menu \"Imprimer\"",
    /*  82 */ "ACTUALISER LA TABLE |1 / |2",
    /*  83 */ "ACTUALISER LA IMAGE |1 / |2",
    /*  84 */ "ACTUALISATION COMPLETEE !",
    /*  85 */ "Selectionnez le pays!",
    /*  86 */ "ZOOM",
    /*  87 */ "Result de la recherche",
    /*  88 */ "Imprimer",
    /*  89 */ "(dd/mm/aa)",
    /*  90 */ "Actualisation Completee !",
    /*  91 */ "CATALOGUE DU PAYS",
    /*  92 */ "PAYS",
    /*  93 */ "CODE",
    /*  94 */ "CATEGORIE",
    /*  95 */ "FABRICANT DE LA SERRURE",
    /*  96 */ "MARQUE",
    /*  97 */ "MACHINES DUPLICATRICES",
    /*  98 */ "CROCHET N°",
    /*  99 */ "Mise à jour des donnés",
    /* 100 */ "Mise à jour du software",
    /* 101 */ "Vérifier s'il ya des mise à jour dans le server",
    /* 102 */ "Catalogue des clés transpondeurs",
    /* 103 */
    "Mise à jour disponible; procéder avec le download? (Attention! On doit etre des administrateurs du système pour faire un correcte mise à jour du catalogue.)",
    /* 104 */ "Mise à jour disponible; procéder avec le download?",
    /* 105 */ "Choisissez la duplicatrices",
    /* 106 */ "TYPE DE RECHERCHE",
    /* 107 */ "SYSTÈME",
    /* 108 */ "DUPLICATRICES",
    /* 109 */ "Articles",
    /* 110 */ "Accessoires",
    /* 111 */ "Generer le catalogue accessoires",
    /* 112 */ "Generer le catalogue duplicatrices",
    /* 113 */ "CATALOGUE DUPLICATRICES",
    /* 114 */ "MACHINES DUPLICATRICES",
    /* 115 */ "TRANSPONDER",
    /* 116 */ "INDEX",
    /* 117 */ "VERGLEICHSLISTE",
    /* 118 */ "INDEX",
    /* 119 */ "Disposition d'impression",
    /* 120 */ "marques alternatives",
    /* 121 */ "Vergleichsliste",
    /* 122 */ "Disponible",
    /* 123 */ "Choisi",
    /* 124 */ "Ordre",
    /* 125 */ "Section de carbook",
    /* 126 */ "Crochet n°",
    /* 127 */ "Generer carbook",
    /* 128 */ "RECHERCHE DE PRODUIT",
    /* 129 */ "SUBSTITUTIF",
    /* 130 */ "COMPARATIVE",
    /* 131 */ "Generer le catalogue cylindre",
    /* 132 */ "IMPRIMER LE PRODUIT",
    /* 133 */ "LISTE PERSONNALISEE",
    /* 134 */ "CRITERE DE RECHERCHE",
    /* 135 */ "RECHECHE D'ACCESSORIES",
    /* 136 */ " TOUS",
    /* 137 */ " TOUTES",
};
// Stops the build when an entry is lost or added. A forgotten comma is the likely cause: C++ joins
// two neighbouring literals into one, the count falls to 136 and each later text moves down by one
// number. Two entries that have changed places keep the count and pass unnoticed, so the numbers
// in the margin still have to be compared by eye.
static_assert(std::size(kTesti) == 137, "the text table holds numbers 1 to 137");

// Texts of this build that the old table did not have: what failed, where the old
// program went on in silence. Numbers from 1001 on, in order, without gaps.
const char* const kTestiNostri[] = {
    /* 1001 */ "La base de donnees |1 est occupee par un autre programme. Reessayez dans quelques instants.",
    /* 1002 */ "Le catalogue |1 est endommage (|2). Reinstallez les donnees du catalogue.",
    /* 1003 */ "Ecriture impossible dans |1 : |2",
    /* 1004 */ "Le catalogue interactif est deja ouvert.",
    /* 1005 */ "Categories laissees hors du catalogue : |1",
    /* 1006 */ "Erreur de la base de donnees |1 : |2",
    /* 1007 */ "Lignes non copiees dans la table de travail : |1",
    /* 1008 */ "Le document |1 n'a pas pu etre ecrit.",
    /* 1009 */ "L'image |1 ne peut pas etre lue.",
    /* 1010 */ "La valeur de |1 depasse |2 caracteres : elle n'est pas enregistree.",
    /* 1011 */ "Une mise a jour interrompue a ete annulee : la version precedente du programme est retablie.",
    /* 1012 */ "Une mise a jour interrompue a ete terminee.",
    /* 1013 */
    "Une mise a jour interrompue n'a pas pu etre annulee : des fichiers du programme n'ont pas pu etre retablis. Le prochain demarrage reessaiera.",
    /* 1014 */
    "Le journal d'une mise a jour interrompue (Update.jnl) est illisible : le dossier du programme n'a pas pu etre retabli. Reinstallez le programme.",
    /* 1015 */ "Une mise a jour du programme est en cours. Le catalogue sera demarre a la fin de la mise a jour.",
    /* 1016 */ "La structure de |1 n'est pas reprise (|2). Le catalogue reste tel quel ; le fichier est garde.",
    /* 1017 */ "Images impossibles a obtenir, retirees de la liste d'attente (|1) :\n|2",
    /* 1018 */
    "Une mise a jour interrompue n'a pas pu etre annulee entierement : la copie de sauvegarde de certains fichiers du programme a disparu. Relancez la mise a jour, ou reinstallez le programme.",
    /* 1019 */
    "Une mise a jour est installee, mais le fichier Vostrel.cfg n'a pas pu etre ecrit : la nouvelle version n'est pas encore enregistree. Le prochain demarrage reessaiera.",
    /* 1020 */ "Le service n'a rien envoye pendant |1 secondes : la demande a ete abandonnee.",
    /* 1021 */ "Le proxy |1 (|2) a refuse la connexion au service.",
    /* 1022 */ "Le proxy |1 (|2) demande un mot de passe : le catalogue ne peut pas passer par lui.",
    /* 1023 */ "Le service a repondu par une erreur (HTTP |1).",
    /* 1024 */ "La reponse du service est incomplete.",
    /* 1025 */ "La connexion au service a echoue : |1",
    /* 1026 */ "Images non obtenues, gardees pour la prochaine actualisation (|1) :\n|2",
    /* 1027 */
    "Les suppressions de lignes n'ont pas pu etre appliquees (|1) : elles seront refaites a la prochaine actualisation.",
    /* 1028 */ "Le service renvoie d'une adresse a l'autre sans fin (|1).",
    /* 1029 */ "La page des mises a jour a envoye une reponse illisible : |1",
    /* 1030 */ "Le service a envoye pour la table |1 une reponse qui n'est pas une page : |2",
    /* 1031 */ "Le service n'a envoye que des reponses vides pour la table |1.",
    /* 1032 */ "Le resultat demande a |1 est trop grand pour etre lu : |2",
    /* 1033 */ "Le catalogue n'a pas pu etre installe dans |1 : |2",
    /* 1034 */
    "Le nom du dossier du programme n'est pas lisible (il n'est pas ecrit en UTF-8) : |1. Renommez le dossier, puis demarrez de nouveau le catalogue.",
};

// Gives the text form of one half of a pair, placeholder or value. Floating-point numbers are
// written by the default QLocale, so 2.5 becomes "2,5" where the comma is the decimal sign;
// everything else takes QVariant's own conversion.
QString comeTesto(const QVariant& valore)
{
    switch (valore.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = valore.toDouble();
        // Infinity and NaN have no digits to format, so they leave the switch and take the general
        // conversion at the end.
        if (std::isfinite(d)) {
            // The way the user's locale writes a number: its decimal sign, no grouping,
            // no more digits than a double really holds.
            QLocale loc;
            // Without this option 12345.5 would get a group separator between 12 and 345 in many
            // locales. The option is set on this local object alone, so the default locale used
            // elsewhere keeps its grouping.
            loc.setNumberOptions(QLocale::OmitGroupSeparator);
            // With 15 significant digits the sum 0.1 + 0.2 reads as 0.3, without the binary
            // rounding error that 17 digits would show. The 'g' format also drops trailing zeros,
            // so 12.0 becomes "12", and it turns to exponent notation for very large or very small
            // magnitudes.
            return loc.toString(d, 'g', 15);
        }
        break;
    }
    default:
        break;
    }
    // Integers arrive here too, so 1234 stays "1234" in every locale. An invalid variant, or one
    // of a type without a string conversion, gives an empty string.
    return valore.toString();
}

} // namespace

// The list alternates placeholder and value. For example, number 82 with "|1", 3, "|2", 12 returns
// "ACTUALISER LA TABLE 3 / 12". A number outside both tables returns a null QString, and the pairs
// are then not looked at.
QString TestoRisorsa(int numero, const QVariantList& coppie)
{
    // The first table counts from 1, so number 137 reads index 136, while 0 and 138 find nothing.
    // The second counts from PrimoTestoNostro, which therefore has to equal the number of that
    // table's first entry. Both upper limits come from the array sizes, so a text appended to the
    // second table is reachable at once. Decoding as UTF-8 keeps the accents of entries such as
    // "SYSTÈME".
    QString testo;
    if (numero >= 1 && numero <= static_cast<int>(std::size(kTesti)))
        testo = QString::fromUtf8(kTesti[numero - 1]);
    else if (numero >= PrimoTestoNostro && numero < PrimoTestoNostro + static_cast<int>(std::size(kTestiNostri)))
        testo = QString::fromUtf8(kTestiNostri[numero - PrimoTestoNostro]);
    else
        return QString();
    // Testing i + 1 leaves out a last placeholder that has no value: with five elements, i takes 0
    // and 2 and the fifth is ignored. An empty list leaves the text as stored.
    for (qsizetype i = 0; i + 1 < coppie.size(); i += 2) {
        const QString segnaposto = comeTesto(coppie.at(i));
        // QString::replace with an empty search string would insert the value around every
        // character, turning "INFO" into "xIxNxFxOx" for the value "x".
        if (segnaposto.isEmpty())
            continue;
        // Replaces each occurrence, in the text as the earlier pairs left it, so the order of the
        // pairs counts: a later placeholder is also found inside a value already inserted. The
        // match is on plain characters, so "|1" would match the start of "|10" as well. An empty
        // value simply removes the placeholder.
        testo.replace(segnaposto, comeTesto(coppie.at(i + 1)), Qt::CaseSensitive);
    }
    // A placeholder for which no pair was given stays visible: number 1003 with a pair for "|1"
    // alone still ends in "|2".
    return testo;
}
