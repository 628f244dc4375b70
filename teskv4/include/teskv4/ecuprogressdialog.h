#pragma once
// The modeless progress window of one ECU operation: its texts in a coloured log, the progress,
// and an "&Abort" button that aborts the whole chain of transactions through the control the
// window owns.

#include "orvo/orvo_gui_wx_progressdialog.h"
#include "orvocom/orvocom_commsmsglevel.h"
#include "orvocom/orvocom_ecuerror.h"

namespace orvocom {
class EcuTransaction;
class EcuTxnControl;
class TransactionOptions;
} // namespace orvocom

class EcuProgressDialog : public orvo::gui::wx::ProgressDialog
{
public:
    /// With a live transaction the window owns a new control, handed to the whole chain.
    EcuProgressDialog(wxWindow* parent, const orvo::String& title, orvocom::EcuTransaction* transaction);
    ~EcuProgressDialog() override;

    /// Connects the run's signals to the window.
    void watch(const orvocom::TransactionOptions& options);
    orvocom::EcuTxnControl* control() const;

    void onTransactionMessage(const orvo::String& text, orvocom::CommsMsgLevel level, int tag);
    void onTransactionProgress(double fraction, int tag);
    void onTransactionComplete(orvocom::EcuError code, int tag);

private:
    orvo::RefCountedGuardedPtr<orvocom::EcuTxnControl> m_control;
    bool m_warningsLogged = false;
    bool m_errorsLogged = false;
};

/// A hidden window for the transaction, titled with the text; its first log line is the text.
EcuProgressDialog* createEcuProgressDialog(const orvo::String& text, orvocom::EcuTransaction* transaction,
                                           const orvocom::TransactionOptions& options);
