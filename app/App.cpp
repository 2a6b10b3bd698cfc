// The front-end's window and frame loop.
#include "app/App.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "app/Benchmark.h"
#include "scene/ContactSheet.h"
#include "app/DesktopSettings.h"
#include "app/DesktopSettingsView.h"
#include "app/GameSession.h"
#include "scene/Showcase.h"
#include "app/Hud.h"
#include "app/InputScript.h"
#include "scene/GameFace.h"
#include "scene/Staffing.h"
#include "app/Input.h"
#include "app/PlayScript.h"
#include "app/PlayerDriver.h"
#include "app/PointerQueue.h"
#include "autoplay/Autoplayer.h"
#include "app/render/GlRenderer.h"
#include "app/render/SceneView.h"
#include "app/render/Screenshot.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/runtime/Drivers.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Log.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::App {

namespace {

// The window with its GL context and ImGui; torn down in reverse.
class Window {
public:
    bool Open(const AppOptions& options, const DesktopSettings& settings) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "quillfen: cannot start the video system: %s\n", SDL_GetError());
            return false;
        }
        _sdl = true;
        // Without a display SDL may still find a driver that shows nothing (a console's
        // framebuffer, an off-screen surface): the game would play where nobody sees it.
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool asked = std::getenv("SDL_VIDEODRIVER") != nullptr;
        if (!asked && (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0))) {
            std::fprintf(stderr, "quillfen: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); "
                                 "quillfen-sim, or scripts/play, plays the game without one\n");
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        // The command line's size first, then the settings file's mode and size.
        int w = options.windowWidth, h = options.windowHeight;
        if (w == 0 && !settings.fullscreen) w = settings.windowWidth, h = settings.windowHeight;
        if (w == 0) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_DisplayMode mode;
            if (SDL_GetDesktopDisplayMode(0, &mode) == 0) w = mode.w, h = mode.h;
            else w = 1280, h = 720;
        }
        window = SDL_CreateWindow("Quillfen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window) {
            std::fprintf(stderr, "quillfen: cannot open a window: %s\n", SDL_GetError());
            return false;
        }
        _gl = SDL_GL_CreateContext(window);
        if (!_gl) {
            std::fprintf(stderr, "quillfen: no OpenGL 3.3 core context: %s\n", SDL_GetError());
            return false;
        }
        SDL_GL_MakeCurrent(window, _gl);
        SDL_GL_SetSwapInterval(1);

        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        _imgui = true;
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // nothing written into the working folder
        io.LogFilename = nullptr;
        ImGui::StyleColorsDark();
        ImGui::GetStyle().WindowBorderSize = 0;  // the HUD's panels float over the store
        ImGui_ImplSDL2_InitForOpenGL(window, _gl);
        ImGui_ImplOpenGL3_Init("#version 330 core");
        return true;
    }

    void DrawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window, &w, &h); }

    ~Window() {
        if (_imgui) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
            ImGui::DestroyContext();
        }
        if (_gl) SDL_GL_DeleteContext(_gl);
        if (window) SDL_DestroyWindow(window);
        if (_sdl) SDL_Quit();
    }

    SDL_Window* window = nullptr;

private:
    SDL_GLContext _gl = nullptr;
    bool _sdl = false;
    bool _imgui = false;
};

bool IsOnScreen(const Engine::Matrix4& viewProjection, const Engine::Vector3& p) {
    Engine::Vector4 clip = viewProjection * Engine::Vector4(p, 1.0f);
    if (clip.w <= 0) return false;
    return std::abs(clip.x) <= clip.w && std::abs(clip.y) <= clip.w && clip.z >= -clip.w && clip.z <= clip.w;
}

void ApplyCursorCapture(InputMapper& input, bool captured) {
    SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
    input.SetCursorCaptured(captured);
    // While the cursor looks around, the HUD's widgets must not follow it.
    ImGuiIO& io = ImGui::GetIO();
    if (captured) io.ConfigFlags |= ImGuiConfigFlags_NoMouse;
    else io.ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
}

// The card terminal's key a keyboard key stands for, or -1.
int PosKeyFor(SDL_Keycode key) {
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<int>(key - SDLK_0);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<int>(key - SDLK_KP_1) + 1;
    switch (key) {
        case SDLK_KP_0: return 0;
        case SDLK_PERIOD:
        case SDLK_KP_PERIOD: return static_cast<int>(Quillfen::Face::RegisterKey::Point);
        case SDLK_BACKSPACE: return static_cast<int>(Quillfen::Face::RegisterKey::BackSpace);
        case SDLK_DELETE: return static_cast<int>(Quillfen::Face::RegisterKey::Clear);
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return static_cast<int>(Quillfen::Face::RegisterKey::Enter);
        default: return -1;
    }
}

// The ray from the eye through a point of the window (fractions, y down).
std::pair<Engine::Vector3, Engine::Vector3> RayThrough(const Engine::Matrix4& viewProjection, Engine::Vector2 at) {
    const Engine::Matrix4 inverse = glm::inverse(viewProjection);
    const float x = at.x * 2 - 1, y = 1 - at.y * 2;
    Engine::Vector4 nearPoint = inverse * Engine::Vector4(x, y, -1, 1), farPoint = inverse * Engine::Vector4(x, y, 1, 1);
    const Engine::Vector3 from = Engine::Vector3(nearPoint) / nearPoint.w, to = Engine::Vector3(farPoint) / farPoint.w;
    return {from, to - from};
}

// One line with the result and the settings it was measured at.
void ReportBenchmark(const FrameTimer& timer, int width, int height, float scale, bool shadows, const GlRenderer& renderer) {
    const char* threads = std::getenv("LP_NUM_THREADS");
    const char* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::printf("benchmark: %dx%d, render scale %.2f, shadow map off, blob shadows %s, LP_NUM_THREADS=%s, %s: %s; "
                "%lld triangles in %d draws (%d culled); %s\n",
                width, height, scale, shadows ? "on" : "off", threads ? threads : "default", glRenderer ? glRenderer : "?",
                timer.Summary().c_str(), renderer.stats().triangles, renderer.stats().draws, renderer.stats().culled,
                timer.StageSummary().c_str());
}

}  // namespace

// World texts are set in the largest of the HUD's fonts that holds every script (the title's
// is Latin only), laid out as the HUD's, from ImGui's atlas once it is built.
void WorldTextFont(SceneView& view, const Hud& hud) {
    ImGuiIO& io = ImGui::GetIO();
    view.fontAtlas = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(io.Fonts->TexID));
    view.font = hud.WorldFont();
    view.textLayout = hud.Text();
}

// The settings file is read before the window opens (it says how to open it), with a log of
// its own until the game's is there.
DesktopSettings ReadDesktopSettings(const AppOptions& options) {
    std::filesystem::path folder = options.dataDir.empty() ? Engine::DefaultDataFolder() : options.dataDir;
    (void)Engine::PrepareDataFolder(folder, nullptr);
    Engine::Log log(folder / "quillfen.log");
    return LoadDesktopSettings(folder, &log);
}

// A benchmark times the store, not the splash: play on until it has gone (it destroys
// itself once the data is loaded), at most a minute of game time.
void PlayPastSplash(GameSession& game) {
    for (int frame = 0; frame < 60 * 60; ++frame) {
        if (!Quillfen::Face::Splash().shown) break;
        game.runtime().StepSeconds(1.0f / 60.0f, 1.0f / 60.0f);
        // The splash waits for the data loading on worker threads: give them the time.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A first start asks for the language over a dimmed store; the benchmark takes the
    // one offered so it times the store, not the panel.
    for (int frame = 0; frame < 3 * 60; ++frame) {
        if (Quillfen::Face::LanguagePanelShown()) {
            Quillfen::Face::ConfirmLanguage();
            game.runtime().StepSeconds(1.0, 1.0f / 60.0f);
            return;
        }
        game.runtime().StepSeconds(1.0f / 60.0f, 1.0f / 60.0f);
    }
}

// The play file's steps, or nothing with the problem said.
std::optional<std::vector<PlayStep>> ReadPlay(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "quillfen: cannot read %s\n", file.c_str());
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto steps = ParsePlayScript(text.str(), error);
    if (!steps) std::fprintf(stderr, "quillfen: %s: %s\n", file.c_str(), error.c_str());
    return steps;
}

int RunApp(const AppOptions& options) {
    std::optional<ScriptedPlayer> person;
    if (!options.play.empty()) {
        auto steps = ReadPlay(options.play);
        if (!steps) return 1;
        person.emplace(std::move(*steps));
    }
    DesktopSettings settings = ReadDesktopSettings(options);
    Window window;
    if (!window.Open(options, settings)) return 1;
    int width = 0, height = 0;
    window.DrawableSize(width, height);

    GameSession game(options, width, height, settings.adCards);
    if (!game.errors().empty()) {
        for (const auto& e : game.errors()) std::fprintf(stderr, "quillfen: %s\n", e.c_str());
        return 1;
    }
    GlRenderer renderer;
    if (!renderer.ok()) return 1;
    Hud hud;
    hud.LoadFonts();
    InputMapper input(settings.bindings);
    hud.SetKeyNames(settings.bindings);
    game.SetControlKeys(hud.moveKeys(), hud.actKey());
    hud.SetUiScale(settings.uiScale);
    input.SetWindowSize(width, height);
    PlayerDriver player;
    PointerQueue pointer;
    Quillfen::Autoplayer* bot = options.autoplay ? Quillfen::StartAutoplayer(game.runtime(), game.scene(), 100000) : nullptr;
    SceneView sceneView;
    sceneView.fixedCamera = options.fixedCamera;
    sceneView.cameraPosition = {options.camera[0], options.camera[1], options.camera[2]};
    sceneView.cameraAngles = {options.camera[3], options.camera[4]};
    SceneFrame view;

    // The game's questions about the screen are answered from what was drawn last.
    Quillfen::Face::AnswerScreenQuestions([] { return ImGui::GetIO().WantCaptureMouse; },
                                          [&view](const Engine::Vector3& p) { return IsOnScreen(view.viewProjection, p); });

    if (options.fastForward > 0) game.runtime().StepSeconds(options.fastForward, 1.0f / 60.0f);
    // A picture of the interview: an applicant waited for, then interviewed as the action button does.
    if (options.interview) {
        if (!Quillfen::PlayUntilAnApplicantWaits(game.runtime(), 300) || !Quillfen::InterviewWaitingApplicant())
            game.platform().log->Warning("interview", "no applicant to interview");
        game.runtime().StepSeconds(1.0, 1.0f / 60.0f);
    }
    for (const std::string& name : options.presses) {
        if (!Quillfen::Face::PressButton(name)) {
            // A scripted run that cannot press what it asked for says so and fails.
            const bool language = Quillfen::Face::LanguagePanelShown();
            std::fprintf(stderr, "quillfen: --press %s: no such button is shown%s\n", name.c_str(),
                         language ? " (the language panel is up on a new data folder: --press LanguageConfirmButton first)" : "");
            game.platform().log->Warning("press", "no pressable widget " + name);
            return 1;
        }
        game.runtime().StepSeconds(3.0, 1.0f / 60.0f);
    }
    if (options.turn != 0 && game.scene().player)
        if (auto* body = game.scene().player->GetComponent<Engine::FirstPersonController>()) {
            body->AddLookInput(Engine::Vector2(options.turn / (body->RotationSpeed != 0 ? body->RotationSpeed : 1.0f), 0));
            game.runtime().StepSeconds(1.0, 1.0f / 60.0f);
        }
    if (!options.contactSheet.empty()) {
        Quillfen::SheetCamera at = Quillfen::BuildContactSheet(game.scene());
        sceneView.fixedCamera = true;
        sceneView.cameraPosition = at.position;
        sceneView.cameraAngles = at.angles;
    }
    const bool benchmark = options.benchmarkFrames > 0;
    if (benchmark) PlayPastSplash(game);
    if (benchmark && !options.fixedCamera) {
        // Down an aisle with racks either side and people walking: the view the numbers are for.
        sceneView.fixedCamera = true;
        sceneView.cameraPosition = {-1.2f, 1.65f, 10.5f};
        sceneView.cameraAngles = {-55, 2};
    }
    if (options.showcase) {
        int products = Quillfen::BuildShowcase(game.scene(), Quillfen::ShowcaseSize{});
        game.platform().log->Info("showcase", std::to_string(products) + " products on the shelves");
    }
    sceneView.renderScale = options.renderScale > 0 ? options.renderScale : Quillfen::Face::ChosenRenderScale();
    FrameTimer timer;
    Engine::RealTimeDriver driver(game.runtime(), benchmark ? 0 : 60);
    // A scripted run (--frames) steps whole 60 Hz frames, so what it shows does not depend
    // on how busy the machine is.
    if (options.frames > 0 || person) driver.maxFrameSeconds = 1.0 / 60.0;
    std::size_t stepsSaid = 0;
    bool freedForPanel = false;  // the cursor was freed for a panel, not by the player
    std::string playEndShot;
    if (benchmark) SDL_GL_SetSwapInterval(0);
    DesktopSettingsView desktopView;
    bool desktopSettingsChanged = false;
    std::string inputProblem;
    const std::vector<ScriptedInput> script = ParseInputScript(options.input, inputProblem).value_or(std::vector<ScriptedInput>{});
    std::size_t nextScripted = 0;
    float lastFrame = 1.0f / 60.0f;
    bool running = true;
    int exitCode = 0;
    int frame = 0;
    while (running) {
        SDL_Event event;
        // A click on the world at the register, as a fraction of the window.
        bool counterTap = false;
        Engine::Vector2 tapAt{0};
        if (person) {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window.window, &ww, &wh);
            const PlayView seen{game.runtime(), game.scene(), hud, view, input.cursorCaptured(), ww, wh, SDL_GetWindowID(window.window),
                                input.bindings().mouseDegreesPerPixel};
            for (SDL_Event& e : person->Frame(seen)) SDL_PushEvent(&e);
            for (; stepsSaid < person->transcript().size(); ++stepsSaid) std::printf("play: %s\n", person->transcript()[stepsSaid].c_str());
            std::fflush(stdout);
            if (person->failed()) {
                std::fprintf(stderr, "quillfen: play: %s\n", person->error().c_str());
                exitCode = 1;
                running = false;
            } else if (person->done()) {
                running = false;
            }
            // A picture of the frame the play ended on (or went wrong at).
            if (!running) playEndShot = options.screenshot.string();
            // The player waits with the hands off the controls: played on fast, a little a frame.
            if (const double idle = person->TakeIdleSeconds(); idle > 0) game.runtime().StepSeconds(idle, 1.0f / 60.0f);
        }
        for (; nextScripted < script.size() && script[nextScripted].frame <= frame + 1; ++nextScripted) {
            int ww = 1, wh = 1;
            SDL_GetWindowSize(window.window, &ww, &wh);
            SDL_Event scripted = ToSdlEvent(script[nextScripted], ww, wh, SDL_GetWindowID(window.window));
            SDL_PushEvent(&scripted);
        }
        while (SDL_PollEvent(&event)) {
            const bool buttonEvent = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
            // Whether a press lands on the HUD is decided where it happened, against what was
            // drawn, not by where the pointer was at the last frame.
            bool onHud = false;
            if (buttonEvent) {
                onHud = hud.WidgetAt(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
                pointer.Push(event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : event.button.button == SDL_BUTTON_MIDDLE ? 2 : -1,
                             event.type == SDL_MOUSEBUTTONDOWN, static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            } else if (event.type == SDL_FINGERDOWN) {
                int ww = 1, wh = 1;
                SDL_GetWindowSize(window.window, &ww, &wh);
                onHud = hud.WidgetAt(event.tfinger.x * static_cast<float>(ww), event.tfinger.y * static_cast<float>(wh));
            }
            // The pointer's presses reach ImGui through the queue, one change a frame.
            if (!buttonEvent) ImGui_ImplSDL2_ProcessEvent(&event);
            if (event.type == SDL_QUIT) running = false;
            // While the card terminal is up the keyboard types on it too.
            if (event.type == SDL_KEYDOWN && !event.key.repeat)
                if (int key = PosKeyFor(event.key.keysym.sym); key >= 0) (void)Quillfen::Face::PressRegisterKey(key);
            if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID &&
                !input.cursorCaptured() && !onHud && Quillfen::Face::CounterWantsPointer()) {
                int ww = 1, wh = 1;
                SDL_GetWindowSize(window.window, &ww, &wh);
                counterTap = true;
                tapAt = {static_cast<float>(event.button.x) / static_cast<float>(std::max(1, ww)),
                         static_cast<float>(event.button.y) / static_cast<float>(std::max(1, wh))};
            }
            // A finger on the counter scans as the mouse does (its mouse echo is left out above).
            if (event.type == SDL_FINGERDOWN && !input.cursorCaptured() && !onHud && Quillfen::Face::CounterWantsPointer()) {
                counterTap = true;
                tapAt = {event.tfinger.x, event.tfinger.y};
            }
            if (event.type == SDL_WINDOWEVENT) {
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        window.DrawableSize(width, height);
                        input.SetWindowSize(width, height);
                        game.SetScreenSize(width, height);
                        break;
                    // Minimised is the desktop's "sent to the background": the game
                    // pauses (and saves) and is not stepped until it comes back.
                    case SDL_WINDOWEVENT_MINIMIZED: game.SetBackground(true); break;
                    case SDL_WINDOWEVENT_RESTORED: game.SetBackground(false); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        ApplyCursorCapture(input, false);
                        freedForPanel = false;
                        pointer.Clear();
                        break;
                    default: break;
                }
            }
            input.Handle(event, onHud);
            // Any key or button takes the store back from its own player.
            if (bot && (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_FINGERDOWN)) {
                bot->StopPlaying();
                game.runtime().Destroy(bot->gameObject());
                bot = nullptr;
            }
        }
        if (game.inBackground() && running) {
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        if (benchmark) timer.Begin();
        // The settings panel changes these while the game runs.
        const Engine::DisplayState& display = game.runtime().services().display;
        if (options.renderScale <= 0) sceneView.renderScale = display.renderScale;
        if (!benchmark) driver.SetTargetFrameRate(display.targetFrameRate);
        sceneView.blobShadows = Quillfen::Face::SunCastsShadows();
        // The system's memory pressure, looked at every couple of seconds.
        if (frame % 120 == 0) game.platform().memory.Poll();
        bool captured = false;
        // At the register the pointer taps the counter and the panel; it does not look around.
        // An ad card is up: the pointer is for its close button.
        const bool adCard = game.platform().ads && game.platform().ads->CardShowing();
        const bool panelUp = Quillfen::Face::PanelWantsPointer() || adCard;
        if (input.TakeCaptureRequest(captured)) {
            if (!(captured && panelUp)) {
                ApplyCursorCapture(input, captured);
                freedForPanel = false;
            } else if (Quillfen::Face::TutorialHoldsView()) {
                // A click into the store while Nolly turns the view: caught once she gives it back.
                freedForPanel = true;
            }
        }
        if (panelUp && input.cursorCaptured()) {
            ApplyCursorCapture(input, false);
            freedForPanel = true;
        } else if (!panelUp && freedForPanel) {
            // The panel (or the tutorial's look at something) that took the cursor has gone:
            // it goes back to looking around, as it was, without a click that does nothing else.
            ApplyCursorCapture(input, true);
            freedForPanel = false;
        }
        if (counterTap) {
            auto [origin, direction] = RayThrough(view.viewProjection, tapAt);
            Quillfen::Face::TapAtCounter(game.runtime(), origin, direction);
        }

        // Input goes in before the step so the game's own per-frame steps see it.
        PlayerInput in = input.TakeFrame();
        if (adCard) in = PlayerInput{};  // the card covers the store
        // While the store's own player plays, its walk and look are the input.
        if (!bot) player.Apply(in, lastFrame);
        player.Aim(in);
        lastFrame = driver.Tick();
        ++frame;
        if (benchmark) timer.Stage(FrameStage::Step);

        sceneView.shake = game.platform().vibrator->ShakeAmount();
        WorldTextFont(sceneView, hud);
        view = sceneView.Build(width, height);
        if (benchmark) timer.Stage(FrameStage::Scene);
        renderer.Draw(width, height, sceneView.meshes(), view.render);
        if (benchmark) timer.Stage(FrameStage::Submit);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        {
            const PointerState p = pointer.NextFrame();
            ImGuiIO& io = ImGui::GetIO();
            if (p.moved) io.MousePos = ImVec2(p.x, p.y);
            for (std::size_t b = 0; b < p.down.size(); ++b) io.MouseDown[b] = p.down[b];
        }
        ImGui::NewFrame();
        // The contact sheet is a picture of the models alone: no HUD, and on a new data
        // folder no language panel over them.
        if (options.contactSheet.empty()) hud.Draw(*game.platform().toast, view, player, input.cursorCaptured());
        // Beside the settings panel, the desktop's own settings; the file is written once the
        // panel closes.
        bool settingsOpen = Quillfen::Face::SettingsOpen();
        if (settingsOpen && desktopView.Draw(settings, nullptr)) {
            desktopSettingsChanged = true;
            if (desktopView.windowChanged) DesktopSettingsView::ApplyWindow(window.window, settings);
            input.SetMouseDegreesPerPixel(settings.bindings.mouseDegreesPerPixel);
            hud.SetUiScale(settings.uiScale);
        }
        if (!settingsOpen && desktopSettingsChanged) {
            SaveDesktopSettings(game.platform().dataFolder, settings, game.platform().log.get());
            desktopSettingsChanged = false;
        }
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

        if (benchmark) {
            timer.Stage(FrameStage::Hud);
            glFinish();
            timer.Stage(FrameStage::Finish);
            timer.End();
            if (timer.measured() >= options.benchmarkFrames) {
                running = false;
                ReportBenchmark(timer, width, height, sceneView.renderScale, sceneView.blobShadows, renderer);
            }
        }
        if (person)
            for (const std::string& shot : {person->TakeScreenshot(), std::exchange(playEndShot, {})})
                if (!shot.empty() && !SaveBackBufferPng(shot, width, height)) {
                    std::fprintf(stderr, "quillfen: cannot write %s\n", shot.c_str());
                    exitCode = 1;
                    running = false;
                }
        if (options.frames > 0 && frame >= options.frames) {
            running = false;
            if (!options.screenshot.empty() && !SaveBackBufferPng(options.screenshot, width, height)) {
                std::fprintf(stderr, "quillfen: cannot write %s\n", options.screenshot.c_str());
                exitCode = 1;
            }
        }
        SDL_GL_SwapWindow(window.window);
    }

    if (desktopSettingsChanged) SaveDesktopSettings(game.platform().dataFolder, settings, game.platform().log.get());
    // Closing the window sends the app away like a phone would, so everything saves.
    game.SendAway();
    Quillfen::Face::AnswerScreenQuestions(nullptr, nullptr);
    return exitCode;
}

}  // namespace Tillwick::App
