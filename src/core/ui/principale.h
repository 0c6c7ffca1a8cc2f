#pragma once
// `Principale`: the main window. Its client area holds the four child windows (key
// search, print selection, personal list, accessory search), at most one visible at a
// time; its menus reach every feature.
//
// Every menu item is a member named as the item (objectName too); triggering an item,
// by the user or by code, runs its handler `<item>_Click`.

#include <QMainWindow>

class QAction;
class QMenu;

class Principale : public QMainWindow {
    Q_OBJECT
public:
    explicit Principale(QWidget* parent = nullptr);
    ~Principale() override;

    // The main window of the run (the one start-up created), or nullptr.
    static Principale* istanza();

    // The load procedure: title, captions, the accessory commands enabled by the
    // content of QRicercaAccessori, "Voir le catalogue" disabled when STAMPE/CatalogoZT.PDF
    // is missing. Public: the synchronisation runs it again after a download.
    void MDIForm_Load();

    // Hides the key search and the print selection (each deactivated first), so that a
    // generation, which rewrites RISRICERCA, never leaves them showing a stale result.
    // Every generation started from here or from the synchronisation calls it first.
    void NascondiRicerche();

    // Outer size the window keeps: 11940 x 9570 twips.
    static constexpr int LarghezzaTwips = 11940;
    static constexpr int AltezzaTwips = 9570;

    // The client area the child windows live in.
    QWidget* areaClient() const { return m_area; }

    // --- Menu items ---
    QMenu* MRicerca = nullptr;
    QAction* MRicercaArticoli = nullptr;
    QAction* MRicercaAccessori = nullptr;
    QMenu* MStampe = nullptr;
    QAction* MCatCompleto = nullptr;
    QAction* MSelStampa = nullptr;
    QAction* MGenera = nullptr;
    QAction* MPaese = nullptr;
    QAction* MGuidaTransponder = nullptr;
    QAction* MGuidaAuto = nullptr;
    QAction* MGuidaCilindro = nullptr;
    QAction* MStampaAccessori = nullptr;
    QAction* MStampaDuplicatrice = nullptr;
    QAction* MListaPers = nullptr;
    QAction* MAggiornamento = nullptr;
    QMenu* MOpzioni = nullptr;
    QAction* MConnessione = nullptr;
    QAction* MMarchio = nullptr;
    QAction* MInfo = nullptr;
    QAction* MUscita = nullptr;
    QAction* MHelp = nullptr;

    // --- Command handlers ---
    void MRicercaArticoli_Click();
    void MRicercaAccessori_Click();
    void MSelStampa_Click();
    void MListaPers_Click();
    void MCatCompleto_Click();
    void MHelp_Click();
    void MGenera_Click();
    void MGuidaAuto_Click();
    void MGuidaCilindro_Click();
    void MGuidaTransponder_Click();
    void MStampaAccessori_Click();
    void MStampaDuplicatrice_Click();
    void MPaese_Click();
    void MAggiornamento_Click();
    void MConnessione_Click();
    void MMarchio_Click();
    void MInfo_Click();
    void MUscita_Click();

    // The size rule: a maximised window goes back to normal; a normal one keeps its
    // fixed outer size. Runs on every size and state change.
    void RegolaDimensioni();

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // The desktop's frame is known only once the window manager has framed the window,
    // which moves it: the size rule runs again then.
    void moveEvent(QMoveEvent* e) override;

private:
    void Didascalie();
    void MostraFinestra(const QString& nome);
    // The checks before a guide or the accessories catalogue: question 24, the search
    // windows hidden, the earlier document deleted (text 22), the reader (text 23).
    bool ControlliPrimaDelPdf(const QString& documento);
    void GuidaAGenera(bool soloTransponder, const QString& q1, const QString& q2, const QString& qTrans, qint16 tipo);

    QWidget* m_area = nullptr;
};

// The hand-off texts of the main window's prints (the build's language code inside).
namespace consegne {
QString catalogoQuerySQL();
QString catalogoQuerySQL2();
QString catalogoQuerySQL_Trans();
QString guidaAutoQuerySQL();
QString guidaAutoQuerySQL2();
QString guidaCilindroQuerySQL();
QString guidaTransponderQuerySQL_Trans();
QString accessoriSQL();
} // namespace consegne
