#pragma once
// `FrmMessage`: the release-notes confirmation, shown modally before anything is
// downloaded. Yes (PSI) returns with X true and shows FrmMain again; No (PNO) removes
// the Temp folder and ends the updater; the close box ends it and leaves the folder.
//
// Controls (objectName = documented name), placed in twips: BoxMessaggi (the notes of
// the notes language, ITA), Label1 (text 8), LDimDownload (the size in whole KB),
// Label2 (text 9), PSI (text 6), PNO (text 7). Title: text 14.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace updater {

class FrmMessage : public QDialog {
    Q_OBJECT
public:
    explicit FrmMessage(QWidget* frmMain);

    bool X = false;

    // The activation: fills the notes and the size from the manifest's values.
    void Form_Activate();
    void PSI_Click();
    void PNO_Click();

    QPlainTextEdit* BoxMessaggi;
    QLabel* LDimDownload;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    QWidget* frmMain_;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* PSI;
    QPushButton* PNO;
    bool chiudendo_ = false;
};

// The download size in whole kilobytes, truncated; empty when the text is no number.
QString DimensioneKB(const QString& byte);

} // namespace updater
