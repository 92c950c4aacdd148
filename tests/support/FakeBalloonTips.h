/*
 * Records every balloon-tip window the code under test creates, so a test can read back what was
 * set on it without a screen. CreateTipWindow makes a shared Tip record, appends it to tips and
 * returns a Window that writes each setter call into that same record. Destroying the Window only
 * clears its record's alive flag, so the record stays in tips and can still be read afterwards.
 * Alive and TipOf look only at live records.
 */
#pragma once
// A balloon-tip platform that records every tip window it creates and what was set on it, so a
// test can read a tip's title, icon, text, colours and delays without a screen.

#include <memory>
#include <string>
#include <vector>

#include "platform/BalloonTip.h"

namespace velmora::test {

class FakeBalloonTips : public BalloonTipPlatform {
public:
    // Each setting is paired with a flag or sentinel so a test can tell "never set" from a set
    // zero: backSet and foreSet mark colours given, and a delay of -1 means SetDelayTimes was
    // never called.
    struct Tip {
        TipControl control = nullptr;
        int32_t style = 0;
        int32_t flags = 0;
        std::string text;
        bool titleSet = false;
        std::string title;
        int32_t icon = 0;
        bool backSet = false;
        uint32_t back = 0;
        bool foreSet = false;
        uint32_t fore = 0;
        int32_t visibleMs = -1;
        int32_t initialMs = -1;
        bool alive = true;
        int textUpdates = 0;
        int titleUpdates = 0;
    };

    std::unique_ptr<BalloonTipWindow> CreateTipWindow(TipControl control, int32_t style, int32_t toolFlags,
                                                      const std::string& text) override {
        // Shared because both the tips list and the returned Window hold the record, and the
        // record must outlive the Window.
        auto tip = std::make_shared<Tip>();
        tip->control = control;
        tip->style = style;
        tip->flags = toolFlags;
        tip->text = text;
        tips.push_back(tip);
        return std::make_unique<Window>(tip);
    }

    int Alive() const {
        int n = 0;
        for (const auto& tip : tips) n += tip->alive ? 1 : 0;
        return n;
    }
    // The live tip of a control, or nullptr.
    const Tip* TipOf(TipControl control) const {
        // Returns the earliest live match in creation order, so a control holding two live tips
        // yields the first one made.
        for (const auto& tip : tips)
            if (tip->alive && tip->control == control) return tip.get();
        return nullptr;
    }

    std::vector<std::shared_ptr<Tip>> tips;  // every tip window ever created, in order

private:
    class Window : public BalloonTipWindow {
    public:
        explicit Window(std::shared_ptr<Tip> tip) : tip_(std::move(tip)) {}
        // Marks the record dead instead of removing it, which keeps every earlier index into tips
        // valid.
        ~Window() override { tip_->alive = false; }
        void SetBackColor(uint32_t colour) override {
            tip_->backSet = true;
            tip_->back = colour;
        }
        void SetForeColor(uint32_t colour) override {
            tip_->foreSet = true;
            tip_->fore = colour;
        }
        void SetText(const std::string& text) override {
            tip_->text = text;
            ++tip_->textUpdates;
        }
        void SetTitle(const std::string& title, int32_t icon) override {
            tip_->titleSet = true;
            tip_->title = title;
            tip_->icon = icon;
            ++tip_->titleUpdates;
        }
        void SetDelayTimes(int32_t visibleMs, int32_t initialMs) override {
            tip_->visibleMs = visibleMs;
            tip_->initialMs = initialMs;
        }

    private:
        std::shared_ptr<Tip> tip_;
    };
};

}  // namespace velmora::test
