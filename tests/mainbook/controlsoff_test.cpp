#include "controlsoff.h"

#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace orinote {
namespace {

// A load and a modal window both turn the same buttons off; whichever lets
// go first, a button comes back only with the last, and one that was off
// before either never comes back.
struct ReleaseOrder {
    const char *name;
    bool jobFirst;
};

class ControlsOffTest : public testing::TestWithParam<ReleaseOrder> {};

TEST_P(ControlsOffTest, AControlComesBackOnlyWhenTheLastHolderLetsGo)
{
    QWidget window;
    auto *load = new QPushButton(&window);
    auto *help = new QPushButton(&window);
    auto *save = new QPushButton(&window);
    save->setEnabled(false);  // off for its own reason: nothing loaded yet

    auto job = std::make_unique<ControlsOff>();
    auto dialog = std::make_unique<ControlsOff>();
    job->turnOff({load, save});
    dialog->turnOff({load, help, save});
    for (QWidget *control : {load, help, save})
        EXPECT_FALSE(control->isEnabled());

    auto &first = GetParam().jobFirst ? job : dialog;
    auto &last = GetParam().jobFirst ? dialog : job;
    first->turnBackOn();
    EXPECT_FALSE(load->isEnabled()) << "still held by the other";
    EXPECT_EQ(help->isEnabled(), !GetParam().jobFirst);
    last.reset();  // letting go when destroyed
    EXPECT_TRUE(load->isEnabled());
    EXPECT_TRUE(help->isEnabled());
    EXPECT_FALSE(save->isEnabled()) << "a control off before stays off";
}

INSTANTIATE_TEST_SUITE_P(MainBook, ControlsOffTest,
                         testing::Values(ReleaseOrder{"JobEndsFirst", true}, ReleaseOrder{"WindowClosesFirst", false}),
                         [](const testing::TestParamInfo<ReleaseOrder> &info) { return info.param.name; });

}  // namespace
}  // namespace orinote
