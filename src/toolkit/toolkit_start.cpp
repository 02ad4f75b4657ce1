// The toolkit's start: fatal errors shown by its box from the first moment,
// then the calling thread made the UI thread.
#include "platform/fatal_error.h"
#include "toolkit/program_end.h"
#include "toolkit/toolkit.h"
#include "toolkit/ui_thread.h"

void InitialiseToolkit() {
    SetFatalErrorHandler(toolkit_internal::ShowFatalErrorAndEnd);  // first: binding a routine may fail
    toolkit_internal::StartUiThread();
}
