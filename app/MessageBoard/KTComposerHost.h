#pragma once

namespace kit {
class ViewController;
}

// What the composer's photos and topic ask of the composer screen, which owns them both.
class KTComposerHost {
public:
    virtual ~KTComposerHost() = default;
    // The screen that presents the pickers and pushes the preview and the topic chooser.
    virtual kit::ViewController* composerScreen() = 0;
    // A slot or a topic button was tapped: the keyboard goes first.
    virtual void composerWillChoose() = 0;
    // The photos or the topic changed: the text block under them moves and grows.
    virtual void composerContentChanged() = 0;
    // Where the topic row starts in the text block: under the text box.
    virtual double composerTopicRowTop() = 0;
};
