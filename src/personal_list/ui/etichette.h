#pragma once
// The key labels' three modal windows, started from the personal list: the competitor
// choice `Comparativi`, the margins `Margini` and the label sheet `GeneraBindellini`.
// Each is created once and afterwards only shown and hidden; each reads what it needs
// from the others' controls when it needs it.

class GeneraBindellini;

namespace etichette {

inline constexpr const char* Margini = "Margini";
inline constexpr const char* GeneraBindellini = "GeneraBindellini";

// Registers the three windows (called from the personal list's registration).
void registraFinestreEtichette();

// The label sheet's window, created on first use; null when another window was
// registered under its name.
::GeneraBindellini* generaBindellini();

} // namespace etichette
