// Draws every picture of the manifest, packs the sprite sheets, writes the particle descriptions,
// and on request a contact sheet of everything it made.
//   fizz_assetgen <manifest> <assets dir>
//   fizz_assetgen --contact <manifest> <assets dir> <out.png> [first count]
#include <algorithm>
#include <array>
#include <functional>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "draw.h"
#include "particles.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string kind, sheet, name;
};

// Splits a line at its first space, and a frame's remainder once more, so names can contain
// spaces: "frame ui.plist ok button.png" gives sheet ui.plist and name "ok button.png". Blank
// lines, lines starting with # and lines with no space are skipped. Kinds are not checked here;
// generate and contact pass over those they do not use. An unreadable manifest ends the program.
std::vector<Entry> readManifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        std::exit(1);
    }
    std::vector<Entry> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto sp = line.find(' ');
        if (sp == std::string::npos) continue;
        Entry e;
        e.kind = line.substr(0, sp);
        std::string rest = line.substr(sp + 1);
        if (e.kind == "frame") {
            auto sp2 = rest.find(' ');
            e.sheet = rest.substr(0, sp2);
            e.name = rest.substr(sp2 + 1);
        } else {
            e.name = rest;
        }
        out.push_back(e);
    }
    return out;
}

// Painter key of an asset name: the name itself, else its last path part.
const art::Art* findArt(const std::string& name) {
    auto& reg = art::registry();
    auto it = reg.find(name);
    if (it != reg.end()) return &it->second;
    return nullptr;
}

// Runs on several threads at once, so it may read the registry but not change it. The caller owns
// the returned surface. A name with no painter ends the whole program with code 1.
cairo_surface_t* render(const std::string& name) {
    const art::Art* a = findArt(name);
    if (!a) {
        std::cerr << "fizz_assetgen: no painter for \"" << name << "\"\n";
        std::exit(1);
    }
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a->w, a->h);
    cairo_t* cr = cairo_create(s);
    a->paint(cr, a->w, a->h);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

// Writes beside the target and then renames, so a failed or interrupted write does not leave half
// a picture under the final name.
void writePng(cairo_surface_t* s, const fs::path& path) {
    fs::create_directories(path.parent_path());
    fs::path tmp = path;
    tmp += ".tmp";
    if (cairo_surface_write_to_png(s, tmp.string().c_str()) != CAIRO_STATUS_SUCCESS) {
        std::cerr << "fizz_assetgen: cannot write " << path << "\n";
        std::exit(1);
    }
    fs::rename(tmp, path);
}

std::string xmlEscape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '&') o += "&amp;";
        else if (c == '<') o += "&lt;";
        else if (c == '>') o += "&gt;";
        else o += c;
    }
    return o;
}

// Runs f(i) for i in [0, n) on every core.
template <class F> void parallelFor(std::size_t n, F f) {
    // Threads draw indices from one shared counter, so each index is handled once and a slow item
    // holds up just its own thread. The threads share f, which must cope with parallel calls. They
    // are joined before returning, so callers can capture locals by reference.
    std::atomic<std::size_t> next{0};
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < cores; ++t)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < n;) f(i);
        });
    for (auto& t : pool) t.join();
}

struct Placed {
    std::string name;
    cairo_surface_t* s;
    int x = 0, y = 0, w = 0, h = 0;
};

// Shelf packing with 2 pixels of padding; returns the sheet size.
std::pair<int, int> pack(std::vector<Placed>& frames) {
    const int pad = 2;
    double area = 0;
    int widest = 0;
    for (auto& f : frames) {
        area += double(f.w + pad) * (f.h + pad);
        widest = std::max(widest, f.w + 2 * pad);
    }
    // Aims at a roughly square sheet with a quarter of spare area, rounded up to a multiple of 4.
    // The lower limit is the widest frame with padding on both sides, so a frame fits on a fresh
    // shelf. Ten frames of 100 by 100 give an area of 104040, a root of about 360.6 and a width of
    // 364.
    int width = std::max(widest, int(std::ceil(std::sqrt(area * 1.25) / 4.0)) * 4);
    std::vector<Placed*> order;
    for (auto& f : frames) order.push_back(&f);
    // Tallest first keeps frames of similar height on one shelf. Sorting pointers leaves the
    // caller's order alone, and a stable sort makes the layout repeatable for equal heights.
    std::stable_sort(order.begin(), order.end(), [](Placed* a, Placed* b) { return a->h > b->h; });
    int x = pad, y = pad, shelf = 0, W = 0;
    for (Placed* f : order) {
        // Starts a new shelf when the frame and its right padding do not fit. In the example above
        // three frames fill a shelf (x = 2, 104, 206), as a fourth would need 410. Four shelves
        // result, and the sheet comes out 308 by 410.
        if (x + f->w + pad > width) {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        f->x = x;
        f->y = y;
        x += f->w + pad;
        shelf = std::max(shelf, f->h);
        W = std::max(W, x);
    }
    return {W, y + shelf + pad};
}

void writeSheet(const fs::path& dir, const std::string& plistName, std::vector<Placed>& frames) {
    auto [W, H] = pack(frames);
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(sheet);
    for (auto& f : frames) {
        cairo_set_source_surface(cr, f.s, f.x, f.y);
        cairo_rectangle(cr, f.x, f.y, f.w, f.h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    fs::path plist = dir / plistName;
    std::string png = plist.filename().replace_extension(".png").string();
    // For ui/hud.plist the picture goes to ui/hud.png, while the plist refers to it as hud.png.
    // This must run before the plist is opened, because it creates the folder.
    writePng(sheet, plist.parent_path() / png);
    cairo_surface_destroy(sheet);
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    // readFrames recognises frame names by the four spaces before the key tag, where inner keys
    // have six, so this indentation must change in both places or not at all. Frames are stored
    // whole and upright, hence the zero offset and a sourceSize equal to the frame size.
    for (auto& f : frames) {
        o << "    <key>" << xmlEscape(f.name) << "</key>\n    <dict>\n"
          << "      <key>frame</key><string>{{" << f.x << "," << f.y << "},{" << f.w << "," << f.h << "}}</string>\n"
          << "      <key>offset</key><string>{0,0}</string>\n"
          << "      <key>rotated</key><false/>\n"
          << "      <key>sourceSize</key><string>{" << f.w << "," << f.h << "}</string>\n    </dict>\n";
    }
    o << "  </dict>\n  <key>metadata</key>\n  <dict>\n    <key>format</key><integer>2</integer>\n"
      << "    <key>textureFileName</key><string>" << xmlEscape(png) << "</string>\n"
      << "    <key>size</key><string>{" << W << "," << H << "}</string>\n  </dict>\n</dict>\n</plist>\n";
    std::ofstream(plist) << o.str();
}

int generate(const std::string& manifest, const fs::path& out) {
    // The registry has to be complete before the worker threads start, as render reads it without
    // a lock.
    art::registerBoardArt();
    art::registerUiArt();
    art::registerSceneArt();
    auto entries = readManifest(manifest);
    // every picture to draw, once per name
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::string>> sheets; // sheet -> frame names
    std::vector<std::string> files, particles;
    for (auto& e : entries) {
        if (e.kind == "frame") sheets[e.sheet].push_back(e.name);
        else if (e.kind == "file") files.push_back(e.name);
        else if (e.kind == "particle") particles.push_back(e.name);
    }
    for (auto& [s, fr] : sheets) names.insert(names.end(), fr.begin(), fr.end());
    names.insert(names.end(), files.begin(), files.end());
    // Sorting brings duplicates together for unique, so a name used both as a file and in a sheet
    // is drawn once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // One slot per name, sized up front, lets each worker store its surface without a lock.
    std::vector<cairo_surface_t*> surf(names.size());
    parallelFor(names.size(), [&](std::size_t i) { surf[i] = render(names[i]); });
    std::map<std::string, cairo_surface_t*> byName;
    for (std::size_t i = 0; i < names.size(); ++i) byName[names[i]] = surf[i];
    // separate files and sheets, written in parallel
    std::vector<std::function<void()>> jobs;
    for (auto& f : files) jobs.push_back([&, f] { writePng(byName[f], out / f); });
    // A job holds its own copy of the sheet name and frame list. byName and out are captured by
    // reference and have to live until parallelFor has joined its threads.
    for (auto& [sheetName, fr] : sheets)
        jobs.push_back([&, sn = sheetName, frl = fr] {
            std::vector<Placed> placed;
            for (auto& n : frl) {
                cairo_surface_t* s = byName[n];
                placed.push_back({n, s, 0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)});
            }
            writeSheet(out, sn, placed);
        });
    parallelFor(jobs.size(), [&](std::size_t i) { jobs[i](); });
    for (auto* s : surf) cairo_surface_destroy(s);
    for (auto& p : particles) {
        // Comes after the pictures, so unknown settings end the run with code 1 but leave the
        // finished sheets and files in place.
        if (!writeParticle(out, p)) {
            std::cerr << "fizz_assetgen: no particle settings for \"" << p << "\"\n";
            return 1;
        }
    }
    return 0;
}

// ---- contact sheet

// Frame rectangles read back from a sheet this program wrote.
std::map<std::string, std::array<int, 4>> readFrames(const fs::path& plist) {
    // A file that cannot be read gives an empty text and so an empty map, which contact then
    // reports as a missing frame.
    std::ifstream in(plist);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string t = ss.str();
    std::map<std::string, std::array<int, 4>> out;
    std::size_t pos = t.find("<key>frames</key>");
    const std::string open = "\n    <key>";
    while (pos != std::string::npos && (pos = t.find(open, pos)) != std::string::npos) {
        std::size_t a = pos + open.size(), b = t.find("</key>", a);
        std::string name = t.substr(a, b - a);
        std::size_t r = t.find("<string>{{", b);
        // Metadata keys are indented like frame names, so the search also lands on the format key.
        // No double brace follows there, which ends the loop.
        if (r == std::string::npos) break;
        std::array<int, 4> v{};
        // The 10 skips the opening tag and two braces, so "2,104},{100,100}}" gives x 2, y 104,
        // width 100 and height 100.
        std::sscanf(t.c_str() + r + 10, "%d,%d},{%d,%d", &v[0], &v[1], &v[2], &v[3]);
        std::string unescaped;
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (name.compare(i, 5, "&amp;") == 0) unescaped += '&', i += 4;
            else unescaped += name[i];
        }
        out[unescaped] = v;
        pos = r;
    }
    return out;
}

int contact(const std::string& manifest, const fs::path& dir, const std::string& outPng, std::size_t first,
            std::size_t count) {
    auto entries = readManifest(manifest);
    struct Item {
        std::string label;
        cairo_surface_t* s;
        int x, y, w, h;
    };
    std::vector<Item> items;
    std::map<std::string, cairo_surface_t*> sheetPics;
    std::map<std::string, std::map<std::string, std::array<int, 4>>> sheetFrames;
    for (auto& e : entries) {
        if (e.kind == "file") {
            cairo_surface_t* s = cairo_image_surface_create_from_png((dir / e.name).string().c_str());
            if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
                std::cerr << "missing " << e.name << "\n";
                return 1;
            }
            items.push_back({e.name, s, 0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)});
        } else if (e.kind == "frame") {
            if (!sheetPics.count(e.sheet)) {
                fs::path pl = dir / e.sheet;
                fs::path png = pl;
                png.replace_extension(".png");
                sheetPics[e.sheet] = cairo_image_surface_create_from_png(png.string().c_str());
                sheetFrames[e.sheet] = readFrames(pl);
            }
            auto& fr = sheetFrames[e.sheet];
            if (!fr.count(e.name)) {
                std::cerr << "sheet " << e.sheet << " lacks " << e.name << "\n";
                return 1;
            }
            auto r = fr[e.name];
            // The leading bracket is more than a label: the cleanup uses it to tell a sheet's
            // shared surface, released once through sheetPics, from a surface the item owns.
            items.push_back({"[" + fs::path(e.sheet).stem().string() + "] " + e.name, sheetPics[e.sheet], r[0], r[1],
                             r[2], r[3]});
        }
    }
    // an optional slice (for looking at part of the set up close)
    first = std::min(first, items.size());
    items.erase(items.begin(), items.begin() + long(first));
    if (count < items.size()) items.resize(count);
    // The requested count picks the columns, even if fewer items remain. A count of 30 gives 8
    // columns and (30 + 7) / 8 = 4 rows, so the picture is 1360 wide and 4 * 200 + 60 = 860 high.
    const int cell = 170, labelH = 30, cols = count < 60 ? 8 : 16;
    int rows = int((items.size() + cols - 1) / cols);
    int W = cols * cell, H = rows * (cell + labelH) + 60;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_rgb(cr, 0.16, 0.18, 0.22);
    cairo_paint(cr);
    art::plainText(cr, "Fizzlemoor assets: " + std::to_string(items.size()) + " pictures and frames", "DejaVu Sans",
                   true, 28, W / 2.0, 30, {1, 1, 1, 1});
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto& it = items[i];
        double x0 = double(i % cols) * cell, y0 = 60 + double(i / cols) * (cell + labelH);
        // checkerboard so that transparency shows
        for (int cy = 0; cy < cell - 10; cy += 10)
            for (int cx = 0; cx < cell - 10; cx += 10) {
                bool dark = ((cx + cy) / 10) % 2;
                cairo_set_source_rgb(cr, dark ? 0.55 : 0.68, dark ? 0.58 : 0.7, dark ? 0.62 : 0.74);
                cairo_rectangle(cr, x0 + 5 + cx, y0 + 5 + cy, 10, 10);
                cairo_fill(cr);
            }
        double box = cell - 10;
        // Shrinks to fit the box but does not enlarge small pictures. One of 320 by 80 gets min(1,
        // 0.5, 2) = 0.5 and is drawn 160 by 40, with 60 pixels free above and below.
        double sc = std::min(1.0, std::min(box / it.w, box / it.h));
        cairo_save(cr);
        cairo_translate(cr, x0 + 5 + (box - it.w * sc) / 2, y0 + 5 + (box - it.h * sc) / 2);
        cairo_scale(cr, sc, sc);
        // For a frame the source is the whole sheet, so without this clip its neighbours would
        // show. The negative offset then moves the frame's corner to the origin.
        cairo_rectangle(cr, 0, 0, it.w, it.h);
        cairo_clip(cr);
        cairo_set_source_surface(cr, it.s, -it.x, -it.y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        std::string label = it.label;
        std::string sizeText = std::to_string(it.w) + "x" + std::to_string(it.h);
        cairo_save(cr);
        cairo_rectangle(cr, x0, y0 + cell - 6, cell, labelH + 6);
        cairo_clip(cr);
        art::plainText(cr, label, "DejaVu Sans", false, label.size() > 26 ? 9 : 10.5, x0 + cell / 2.0,
                       y0 + cell + 2, {1, 1, 1, 1});
        art::plainText(cr, sizeText, "DejaVu Sans", false, 9, x0 + cell / 2.0, y0 + cell + 16, {0.7, 0.8, 0.9, 1});
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(out, outPng.c_str());
    cairo_surface_destroy(out);
    for (auto& it : items)
        if (it.label[0] != '[') cairo_surface_destroy(it.s); // sheet pictures are shared
    for (auto& [k, s] : sheetPics) cairo_surface_destroy(s);
    std::cout << "contact sheet: " << outPng << " (" << items.size() << " pictures)\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // first and count go together, so an argc of 6 falls through to the usage text. Without them
    // the slice starts at 0, and the largest size_t stands for no limit.
    if ((argc == 5 || argc == 7) && std::string(argv[1]) == "--contact")
        return contact(argv[2], argv[3], argv[4], argc == 7 ? std::stoul(argv[5]) : 0,
                       argc == 7 ? std::stoul(argv[6]) : std::size_t(-1));
    if (argc != 3) {
        std::cerr << "usage: fizz_assetgen <manifest> <assets dir>\n"
                     "       fizz_assetgen --contact <manifest> <assets dir> <out.png>\n";
        return 2;
    }
    return generate(argv[1], argv[2]);
}
