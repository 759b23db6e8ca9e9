// make-assets: draws the theme's sprite sheets, icon sheet and mask, the logos and the
// desktop icon into a resource folder, each image at 1×, 2× and 4× pixel density.
//
//   make-assets OUTPUT_FOLDER [--theme-font FILE] [--icon-font FILE] [--maker NAME]
//
// NAME is the maker's line under the app name in the main menu logos.
//
// Prints nothing on success; on failure prints one line to stderr and exits with 1
// (2 for a usage error). Every file is written under a temporary name and renamed.
#include "Assets.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef ASSETS_THEME_FONT
#define ASSETS_THEME_FONT "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf"
#endif
#ifndef ASSETS_ICON_FONT
#define ASSETS_ICON_FONT "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
#endif

namespace {

namespace fs = std::filesystem;
using namespace assets;

struct Options {
    fs::path theme_font;
    fs::path icon_font;
    std::string maker = "Torvane Corporation";
};

// One picture: its file name (without the density suffix and extension), its size in
// units, the densities it is written at, and how it is drawn.
struct Picture {
    std::string file;
    int width, height;
    std::vector<int> scales;
    std::function<void(cairo_t*, const Font& theme, const Font& icons, const Options&)> draw;
};

std::string suffix(int scale) {
    if (scale == 1) return {};
    std::string text(1, '@');
    text += std::to_string(scale);
    text += 'x';
    return text;
}

std::vector<Picture> pictures() {
    using Context = cairo_t*;
    using Font_In = const Font&;
    using Options_In = const Options&;
    const std::vector<int> all{1, 2, 4};
    return {
        {"Torvane_Theme/Torvane_Widgets", 512, 512, all, [](Context cr, Font_In, Font_In, Options_In) {
             draw_widget_sheet(cr);
         }},
        {"Torvane_Theme/Torvane_Icons", 256, 256, all, [](Context cr, Font_In, Font_In icons, Options_In) {
             draw_icon_sheet(cr, icons);
         }},
        {"Torvane_Theme/GFX_Mask", 256, 256, all, [](Context cr, Font_In, Font_In, Options_In) { draw_mask(cr); }},
        {"Images/Main_Logo_English", 320, 125, all, [](Context cr, Font_In theme, Font_In, Options_In options) {
             draw_main_logo(cr, theme, "Conductor", "Ampacity", options.maker);
         }},
        {"Images/Main_Logo_Spanish", 320, 125, all, [](Context cr, Font_In theme, Font_In, Options_In options) {
             draw_main_logo(cr, theme, "Ampacidad de", "Conductores", options.maker);
         }},
        {"Images/Conductor_Ampacity_Logo", 320, 125, all, [](Context cr, Font_In theme, Font_In, Options_In) {
             draw_calculator_logo(cr, theme);
         }},
        {"Images/App_Icon", 256, 256, {1}, [](Context cr, Font_In, Font_In, Options_In) { draw_app_icon(cr); }},
        // The web app's icons at the sizes browsers and home screens ask for.
        {"Web/App_Icon_180", 180, 180, {1}, [](Context cr, Font_In, Font_In, Options_In) {
             cairo_scale(cr, 180.0 / 256.0, 180.0 / 256.0);
             draw_app_icon(cr);
         }},
        {"Web/App_Icon_192", 192, 192, {1}, [](Context cr, Font_In, Font_In, Options_In) {
             cairo_scale(cr, 192.0 / 256.0, 192.0 / 256.0);
             draw_app_icon(cr);
         }},
        {"Web/App_Icon_512", 256, 256, {2}, [](Context cr, Font_In, Font_In, Options_In) { draw_app_icon(cr); }},
        {"Web/App_Icon_Maskable_512", 256, 256, {2}, [](Context cr, Font_In, Font_In, Options_In) {
             draw_maskable_app_icon(cr);
         }},
    };
}

// Draws and writes one picture at one density; returns an error text, empty on success.
std::string render(const Picture& picture, int scale, const fs::path& out, const Options& options) {
    try {
        // Each job loads its own faces, so no FreeType face is shared between threads.
        const Font theme(options.theme_font);
        const Font icons(options.icon_font);
        Canvas canvas(picture.width, picture.height, scale);
        picture.draw(canvas.cr(), theme, icons, options);
        const cairo_status_t status = cairo_status(canvas.cr());
        if (status != CAIRO_STATUS_SUCCESS) {
            return picture.file + ": " + cairo_status_to_string(status);
        }
        canvas.write_png(out / (picture.file + suffix(scale) + ".png"));
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

int usage() {
    std::fputs("usage: make-assets OUTPUT_FOLDER [--theme-font FILE] [--icon-font FILE] [--maker NAME]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options{ASSETS_THEME_FONT, ASSETS_ICON_FONT};
    fs::path out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--theme-font" && i + 1 < argc) {
            options.theme_font = argv[++i];
        } else if (arg == "--icon-font" && i + 1 < argc) {
            options.icon_font = argv[++i];
        } else if (arg == "--maker" && i + 1 < argc) {
            options.maker = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && out.empty()) {
            out = arg;
        } else {
            return usage();
        }
    }
    if (out.empty()) return usage();

    for (const char* folder : {"Torvane_Theme", "Images", "Web"}) {
        std::error_code error;
        fs::create_directories(out / folder, error);
        if (error) {
            std::fprintf(stderr, "make-assets: cannot create %s: %s\n", (out / folder).c_str(),
                         error.message().c_str());
            return 1;
        }
    }

    // Open both fonts once first, so a missing font gives one clear message.
    try {
        const Font theme(options.theme_font);
        const Font icons(options.icon_font);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-assets: %s\n", error.what());
        return 1;
    }

    const std::vector<Picture> list = pictures();
    struct Job {
        const Picture* picture;
        int scale;
        std::string error;
    };
    std::vector<Job> jobs;
    for (const Picture& picture : list) {
        for (int scale : picture.scales) jobs.push_back({&picture, scale, {}});
    }
    std::vector<std::thread> threads;
    threads.reserve(jobs.size());
    for (Job& job : jobs) {
        threads.emplace_back([&job, &out, &options] { job.error = render(*job.picture, job.scale, out, options); });
    }
    for (std::thread& thread : threads) thread.join();

    std::vector<std::string> errors;
    for (const Job& job : jobs) {
        if (!job.error.empty() && std::find(errors.begin(), errors.end(), job.error) == errors.end()) {
            errors.push_back(job.error);
            std::fprintf(stderr, "make-assets: %s\n", job.error.c_str());
        }
    }
    return errors.empty() ? 0 : 1;
}
