// The settings panel: effect and music volumes, look sensitivity, the resolution and
// frame-rate steps, vibration and shadows, the language, and links to the game's social
// pages and support form. Each setting applies at once; the switches and steps are stored
// at once, the three levels when the panel saves; closing after a change reports it.
#pragma once

#include <string>
#include <vector>

#include "core/Operation.h"
#include "core/Prefs.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Object.h"
#include "platform/runtime/Render.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Quillfen {

class SettingsPanel : public Engine::Component {
public:
    // The last one created wins.
    static SettingsPanel* Instance() { return s_Instance.Get(); }

    // Authored.
    float openCloseTime = 0.3f;
    Engine::Vector2 closePanelPos{0, 720};        // below the screen
    Engine::Vector2 camSensitivityMinMax{0.4f, 2.8f};  // the look speed the slider's 0..1 spans
    Engine::RectTransform* moveableContentRt = nullptr;
    Engine::RectTransform* scrollContentRt = nullptr;
    std::string toggleOnSprite = "icons/toggle-on";
    std::string toggleOffSprite = "icons/toggle-off";
    Engine::Color toggleOnColor{0.18f, 0.62f, 0.36f, 1};
    Engine::Color toggleOffColor{0.45f, 0.48f, 0.52f, 1};
    Engine::Slider* soundSlider = nullptr;
    Engine::Slider* musicSlider = nullptr;
    Engine::Slider* camSensitivitySlider = nullptr;
    Engine::Slider* resolutionSlider = nullptr;
    Engine::Slider* fpsSlider = nullptr;
    std::vector<Engine::Image*> toggleButtons;  // vibration, shadows
    Engine::Text* versionText = nullptr;
    Engine::Text* resolutionValueText = nullptr;
    Engine::Text* fpsValueText = nullptr;
    // The support form; the social pages are Prefs::SocialMediaLink's.
    std::string supportFormUrl = "https://quillfen.example/support";

    // The sun as found at creation, and its shadows as authored.
    Engine::Light* _light = nullptr;
    Engine::LightShadows _defaultLightShadows = Engine::LightShadows::Soft;
    bool hapticsEnabled = true;
    bool shadowsEnabled = true;
    bool _isActive = false;
    bool _settingInitialSliderValues = true;
    bool _languageChanged = false;
    bool _anySettingsChanged = false;

    float SoundVolume() const { return _soundVolume; }
    void SetSoundVolume(float value);
    float MusicVolume() const { return _musicSliderValue; }
    void SetMusicVolume(float value);
    // The look speed the sensitivity maps to.
    float CameraSensitivity() const;
    void SetCameraSensitivity(float value);
    float CamSensitivityLevel() const { return _camSenseSliderValue; }

    // Opens or closes; an unchanged state is a silent refusal.
    OperationResult TogglePanel(bool enable);
    bool IsOpen() const { return _isActive; }

    void SoundSliderChanged(float sliderValue);
    void MusicSliderChanged(float sliderValue);
    void CamSensitivitySliderChanged(float sliderValue);
    void ResolutionSliderChanged(float sliderValue);
    void FPS_SliderChanged(float sliderValue);
    void HapticsToggle(Engine::Image* image);
    void ShadowsToggle(Engine::Image* image);
    void SocialMediaButton(SocialMediaType socialMediaEnumIndex);
    void SupportButton();
    void LanguageChanged();
    void NextLanguage();
    void PrevLanguage();
    void SetSavedValues();
    void SavePrefs();
    void SendSettingChangedEvents();

    static std::string ConvertToOffLowMidHigh(float value01);
    static std::string ConvertToLowMidHigh(int level);
    static std::string ConvertToLowMidHigh(float value01);
    static float RenderScaleOfStep(int step);
    static int FrameRateOfStep(int step);

    // The panel's widgets from the authored layout; binds the controls to the handlers.
    void BindWidgets(const Engine::UICanvas& canvas, std::vector<std::string>& errors);

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    void PlayTap();
    void MarkChanged();
    void ShowSwitch(Engine::Image* image, bool on);
    void ApplyShadows();

    float _soundVolume = 0.75f;
    float _musicSliderValue = 0.5f;
    float _camSenseSliderValue = 0.25f;
    std::vector<Engine::Button*> _toggleButtons;

private:
    static inline Engine::Ref<SettingsPanel> s_Instance;
};

}  // namespace Tillwick::Quillfen
