#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "picture/Colour.h"

// The form description: a window and its components as a small text file of ours.
//
// The text is read line by line. A line holds a keyword and its values, separated by blanks;
// a value in double quotes may hold blanks (\" and \\ inside it stand for " and \); '#'
// outside quotes starts a comment. The first line that is not blank is the header
// "vantrel-form 1". Then one `window NAME` block, followed by `component NAME TYPE`
// blocks; the lines after a block's opening line are its settings, and every setting a
// block needs must be given (nothing is left to a default that a reader could miss).
//
//   window NAME                         component NAME TYPE     (TYPE: PicBox, DrawPanel,
//     caption "TEXT"                      parent NAME|window       Button, CommonDlg)
//     size W H              (outer)       position LEFT TOP
//     start-position centred              size W H
//     border fixed                        visible on|off
//     control-box on|off                  tab-stop on|off
//     min-box on|off                      tab-order N
//     max-box on|off                      ... the settings of TYPE (see Form.cpp)
//     back-color COLOUR                   event N HANDLER
//     icon RESOURCE
//     escape-closes on|off
//     enter-moves-focus on|off
//     event N HANDLER
//
// Colours are 0x00BBGGRR in hexadecimal (0xFF000000, the marker, stands for the button face).
// Handler and resource names are checked against the tables the program passes in.
namespace vantrel::platform {

enum class ComponentType { PicBox, DrawPanel, Button, CommonDlg };

// A flag of the form; named so that a description reads as the form does.
enum class Switch { Off, On };

enum class BorderStyle { None, Single };

struct EventBinding {
    int eventNumber = 0;
    std::string handler;
};

struct ComponentDescription {
    std::string name;
    ComponentType type = ComponentType::PicBox;
    std::string parent;  // empty: the window's client area
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Switch visible = Switch::On;
    Switch tabStop = Switch::Off;
    int tabOrder = 0;
    std::vector<EventBinding> events;

    // PicBox and DrawPanel
    BorderStyle border = BorderStyle::None;
    picture::ColourValue backColor = picture::kSystemColourMarker;
    // PicBox
    std::string picture;  // resource name, empty for none
    int displayMode = 0;  // 0 top-left at natural size, 1 stretched, 2 centred
    // DrawPanel
    int backgroundMode = 1;  // 0 top-left, 1 tiled, 2 centred
    Switch autoRedraw = Switch::On;
    // Button
    std::string caption;
    // CommonDlg
    int dialogType = 0;  // 0 open, 1 save
    std::string title;
    std::string fileName;
    std::string filter;
    Switch fileMustExist = Switch::On;
    Switch pathMustExist = Switch::On;
    Switch overwritePrompt = Switch::On;
};

struct WindowDescription {
    std::string name;
    std::string caption;
    int width = 0;  // outer size
    int height = 0;
    Switch controlBox = Switch::On;
    Switch minBox = Switch::Off;
    Switch maxBox = Switch::Off;
    picture::ColourValue backColor = picture::kSystemColourMarker;
    std::string icon;  // resource name
    Switch escapeCloses = Switch::On;
    Switch enterMovesFocus = Switch::Off;
    std::vector<EventBinding> events;
    std::vector<ComponentDescription> components;  // in list order: earlier lies in front

    const ComponentDescription* component(std::string_view componentName) const;
};

// Which names the form may use: the handlers and resources the program supplies.
struct FormVocabulary {
    std::vector<std::string> handlers;
    std::vector<std::string> resources;
};

struct FormParseResult {
    std::optional<WindowDescription> window;
    std::string error;  // "line N: what is wrong" when window is empty
};

FormParseResult parseForm(std::string_view text, const FormVocabulary& vocabulary);

}  // namespace vantrel::platform
