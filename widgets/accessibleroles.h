#pragma once

namespace orinote {

// Screen readers learn what a window is from its role. Qt reports a window
// built straight on QWidget (the main window, the splash) as a mere client
// area, a "filler"; this makes it a window. Dialogs already are dialogs.
// Call once, after the application object exists.
void InstallAccessibleRoles();

}  // namespace orinote
