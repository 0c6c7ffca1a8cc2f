#pragma once
// ComboCriterio: an editable drop-down list that shows a ListaCriterio
// (core/listacriterio.h) and reports only what the user does.
//
//   auto* c = new ComboCriterio(padre, "CMarche");
//   connect(c, &ComboCriterio::scelta, ...);   // the user picked entry i
//   connect(c, &ComboCriterio::digitato, ...); // the user changed the text
//   connect(c, &ComboCriterio::lasciata, ...); // the focus left the list
//   c->mostra(lista);                          // after every change of `lista`
//
// mostra() raises none of these signals. While the user types, the text is what they
// typed and the cursor stays where they type, whatever mostra() is handed in between;
// a text put in by code or by a pick shows its beginning. The list does not open while
// the user types.
//
// TastoInvio reports Enter on any set of controls, but only a release whose press the
// control saw: the release of an Enter that closed a message box starts nothing.

#include "core/listacriterio.h"

#include <QComboBox>
#include <QPointer>

class ComboCriterio : public QComboBox {
    Q_OBJECT
public:
    ComboCriterio(QWidget* padre, const QString& nome);

    void mostra(const ListaCriterio& lista);

signals:
    void scelta(int indice);
    void digitato(const QString& testo);
    void lasciata();

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool m_digita = false; // inside the user's edit
    bool m_mostra = false; // inside mostra()
};

class TastoInvio : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Watches `w` (and, for an editable list, its text box).
    void sorveglia(QWidget* w);

signals:
    void invio(QWidget* controllo);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QPointer<QObject> m_premuto; // the control that saw the Enter press
};

// The Windows colour value `colore` (red in the low byte) as the base colour of `w`.
void coloraBase(QWidget* w, qint32 colore);
