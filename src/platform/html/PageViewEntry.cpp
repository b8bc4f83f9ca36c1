// The web views' library: its one entry point makes a BrowserView for the program.

#include "platform/html/BrowserView.h"

extern "C" Q_DECL_EXPORT platform::html::PageView* tessora_makePageView(QWidget* parent)
{
    return new platform::html::BrowserView(parent);
}
