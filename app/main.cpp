#include "accessibleroles.h"
#include "bookfolder.h"
#include "failurereport.h"
#include "fonts.h"
#include "mainwindow.h"
#include "navigation.h"
#include "platformchoice.h"
#include "splash.h"

int main(int argc, char *argv[])
{
    orinote::ChoosePlatform();
    orinote::ReportingApplication app(argc, argv);
    orinote::InstallApplicationFonts();
    orinote::InstallAccessibleRoles();
    const auto folder =
        orinote::TakeBookFolder(QDir::current(), orinote::ShowFolderInUse, orinote::ShowLockSetAside);
    if (!folder)
        return 1;
    orinote::MainWindow form1(orinote::AppNavigation());
    form1.runLoadStep(orinote::SplashStep());
    form1.show();
    return app.exec();
}
