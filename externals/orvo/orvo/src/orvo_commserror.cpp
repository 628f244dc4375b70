#include "orvo/orvo_commserror.h"

#include <iterator>

namespace orvo {

String CommsErrorText(CommsErrors errors)
{
    struct Named
    {
        CommsError bit;
        const char* name;
    };
    static constexpr Named names[] = {
        {ErrorRxOver, "ErrorRxOver"},
        {ErrorOverrun, "ErrorOverrun"},
        {ErrorRxParity, "ErrorRxParity"},
        {ErrorFrame, "ErrorFrame"},
        {ErrorBreak, "ErrorBreak"},
        {ErrorTxFull, "ErrorTxFull"},
        {ErrorIo, "ErrorIo"},
        {ErrorMode, "ErrorMode"},
        {ErrorTimeout, "ErrorTimeout"},
        {ErrorUnsupportedSettings, "ErrorUnsupportedSettings"},
        {ErrorInvalidSettings, "ErrorInvalidSettings"},
        {ErrorInvalidTimeouts, "ErrorInvalidTimeouts"},
        {ErrorPortInUse, "ErrorPortInUse"},
        {ErrorInvalidPort, "ErrorInvalidPort"},
        {ErrorFailed, "ErrorFailed"},
    };
    String text;
    for (const Named& n : names)
    {
        if (errors.testFlag(n.bit))
        {
            text += n.name;
            text += ' ';
        }
    }
    text += "ErrorNone ";
    return text;
}

} // namespace orvo
