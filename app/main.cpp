/*
 * Starts the program. It answers the command line, picks the platform and builds the application
 * object. It then installs the name, translations, fonts and accessible roles. Next it enters the
 * start folder and takes its lock, and only then loads the main window behind the splash and runs
 * the event loop.
 */
#include "accessibleroles.h"
#include "applicationname.h"
#include "bookfolder.h"
#include "commandline.h"
#include "failurereport.h"
#include "fonts.h"
#include "mainwindow.h"
#include "navigation.h"
#include "platformchoice.h"
#include "qttranslations.h"
#include "splash.h"
#include "startfolder.h"

int main(int argc, char *argv[])
{
    // Options are answered before Qt needs a display.
    int status = 0;
    const auto startFolder = orinote::AnswerCommandLine(argc, argv, status);
    if (!startFolder)
        return status;
    // Must run before the application object is made, because that object reads QT_QPA_PLATFORM
    // when it is built.
    orinote::ChoosePlatform();
    orinote::ReportingApplication app(argc, argv);
    orinote::NameApplication();
    orinote::InstallQtTranslations();
    orinote::InstallApplicationFonts();
    orinote::InstallAccessibleRoles();
    if (!orinote::EnterStartFolder(*startFolder, orinote::ShowStartFolderProblem))
        return 1;
    const auto folder =
        orinote::TakeBookFolder(QDir::current(), orinote::ShowFolderInUse, orinote::ShowLockSetAside);
    if (!folder)
        return 1;
    orinote::MainWindow form1(orinote::AppNavigation());
    form1.runLoadStep(orinote::SplashStep());
    form1.show();
    return app.exec();
}
