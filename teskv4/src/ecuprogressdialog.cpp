#include "teskv4/ecuprogressdialog.h"

#include <wx/app.h>

#include "orvo/orvo_gui_wx_label.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_ecutransaction.h"
#include "orvocom/orvocom_transactionoptions.h"

namespace {

constexpr long kProgressStyle = 0x20001840;
constexpr std::uint32_t kAbortedFlag = 0x1000000;

} // namespace

EcuProgressDialog::EcuProgressDialog(wxWindow* parent, const orvo::String& title,
                                     orvocom::EcuTransaction* transaction)
    : orvo::gui::wx::ProgressDialog(parent, title, WithLog)
{
    SetWindowStyleFlag(kProgressStyle);
    if (transaction)
    {
        m_control = new orvocom::EcuTxnControl;
        transaction->setControl(m_control.get());
        aborted.connect([control = orvo::GuardedPtr<orvocom::EcuTxnControl>(m_control.get())] {
            if (orvocom::EcuTxnControl* c = control.get())
                c->cancelAll.emit();
        });
    }
    SetSize(FromDIP(wxSize(600, 600)));
    CentreOnParent();
}

EcuProgressDialog::~EcuProgressDialog() = default;

orvocom::EcuTxnControl* EcuProgressDialog::control() const
{
    return m_control.get();
}

void EcuProgressDialog::watch(const orvocom::TransactionOptions& options)
{
    options.message().connect(this, &EcuProgressDialog::onTransactionMessage);
    options.progress().connect(this, &EcuProgressDialog::onTransactionProgress);
    options.finished().connect(this, &EcuProgressDialog::onTransactionComplete);
}

void EcuProgressDialog::onTransactionMessage(const orvo::String& text, orvocom::CommsMsgLevel level, int)
{
    switch (level)
    {
    case orvocom::CommsMsgDetail: status()->SetLabel(text); break;
    case orvocom::CommsMsgWarning:
        addMessage(text, 2, true);
        m_warningsLogged = true;
        break;
    case orvocom::CommsMsgError:
        addMessage(text, 1, true);
        m_errorsLogged = true;
        break;
    default: addMessage(text, 0, true); break;
    }
}

void EcuProgressDialog::onTransactionProgress(double fraction, int)
{
    setProgress(fraction);
}

void EcuProgressDialog::onTransactionComplete(orvocom::EcuError code, int)
{
    if (code == 0 && !m_errorsLogged && !m_warningsLogged)
    {
        if (IsModal())
            endDialog(wxID_OK);
        else
            Close();
        return;
    }
    finish();
    if (code == 0)
    {
        status()->SetLabel(m_errorsLogged ? orvo::translate("Succeeded (with errors - see log)")
                                          : orvo::translate("Succeeded (with warnings - see log)"));
        return;
    }
    status()->SetLabel(orvo::String(orvo::translate("Error: %1")).arg(orvocom::EcuErrorText(code)).str());
    if (code & kAbortedFlag)
    {
        if (IsModal())
            endDialog(wxID_ABORT);
        else
            Close();
    }
}

EcuProgressDialog* createEcuProgressDialog(const orvo::String& text, orvocom::EcuTransaction* transaction,
                                           const orvocom::TransactionOptions& options)
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    auto* dialog = new EcuProgressDialog(top, transaction ? transaction->name() : text, transaction);
    dialog->watch(options);
    dialog->addMessage(text, 3, true);
    return dialog;
}
