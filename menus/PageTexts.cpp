/*
 * Holds the wording of the information pages apart from the code that lays them out. Title and
 * text are looked up by the same page number, and a number outside the enum gives an empty string
 * in both, so a new page needs a case in each switch.
 */
#include "menus/LayerPassiveContents.h"

std::string LayerPassiveContents::pageTitle(int page) {
    switch (page) {
    case kHowToPlay: return "How To Play";
    case kPrivacyPolicy: return "Privacy Policy ";
    case kTermsOfUse: return "Terms of Use ";
    case kCredits: return "Credits ";
    default: return "";
    }
}

// Neighbouring literals are joined without a separator, so a line that runs on must end with its
// own space or two words merge. A double line break leaves one empty line between paragraphs.
std::string LayerPassiveContents::pageText(int page) {
    switch (page) {
    case kHowToPlay:
        // The two long runs of line breaks are part of the layout: 8 breaks leave seven empty
        // lines and 10 leave nine, and the demonstrations play in these gaps. Shortening a run
        // takes room away from its move.
        return "Swipe over same color bubbles to pop the bubbles!" + std::string(8, '\n') +
               "You can swipe both horizontally and vertically!" + std::string(10, '\n') +
               "Collect the target score for each level to move to pass a level!\n\nEnjoy!";
    case kPrivacyPolicy:
        // These sentences describe what the game stores and sends, so they have to be checked
        // whenever either changes.
        return "Fizzlemoor keeps your progress on this computer: the levels you reached, your best scores, "
               "your lives, coins and prizes, how long you have played, and whether sound and music are on. "
               "Nothing of it leaves this computer while you play on your own.\n\n"
               "Only when you choose to connect to the social network does the game send your progress there "
               "and read your name, your picture and the progress of friends who play too, so that the map and "
               "the scores can show them. You can disconnect at any time in the settings; your progress then "
               "stays on this computer.\n\n"
               "Without a connection the game sends nothing over the network.";
    case kTermsOfUse:
        return "Fizzlemoor is a game to enjoy. You may play it as much as you like on your own computers.\n\n"
               "Coins, lives and prizes exist only inside the game. They cannot be bought, sold or exchanged "
               "for money, and they may change when the game changes.\n\n"
               "The game is given as it is. We do our best to keep your progress safe, but we cannot promise "
               "that it never gets lost, for example when the computer's storage fails.\n\n"
               "When you connect to a social network, that network's own terms apply to what you share there.";
    case kCredits:
        // Single line breaks keep each list together, with one entry to a line; the libraries,
        // tools and fonts named here need to follow what the game uses.
        return "Fizzlemoor\nA game by Zentoro.\n\n"
               "Made with these free libraries:\n"
               "SDL2, SDL2_image, SDL2_ttf and SDL2_mixer (zlib licence)\n"
               "FreeType (FreeType licence) and HarfBuzz (MIT licence)\n"
               "TinyXML-2 (zlib licence)\n"
               "SQLite (public domain)\n"
               "libcurl (curl licence)\n"
               "Pictures drawn with cairo (LGPL 2.1 or MPL 1.1)\n"
               "Sounds made with SoX (GPL 2), LAME (LGPL 2) and eSpeak NG (GPL 3)\n\n"
               "Fonts:\n"
               "Lato (SIL Open Font License 1.1)\n"
               "Dancing Script (SIL Open Font License 1.1)\n"
               "Lobster (SIL Open Font License 1.1)\n"
               "Open Sans (Apache License 2.0)\n\n"
               "Thank you for playing!";
    default: return "";
    }
}
