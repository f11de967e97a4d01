#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// One level as a level file holds it: the catalogue's values and the layout rows of its board.
struct LevelDefinition {
    int level = -1;
    int columns = 0;
    int rows = 0;
    int moves = 0;
    int endCondition = 0;
    // Pearls to collect for the pearl conditions (-1: the level names none).
    int pearlsNeeded = -1;
    std::vector<int> stars;
    std::vector<int> weights;
    std::vector<int> multipliers;
    std::vector<int> pearlPlan;
    std::vector<int> pearlSpots;
    std::vector<int> bombPlan;
    std::vector<int> bombSpots;
    std::vector<int> locks;
    std::vector<int> regions;
    std::vector<int> tutorialMoves;
    // Layout rows, row 1 first, in the catalogue's layout tokens (none: every cell is refilled).
    std::vector<std::string> layout;

    bool operator==(const LevelDefinition&) const = default;
};

// The level catalogue: for a level number it produces the level's parameters (board size, moves, goals,
// star scores, colour weights, multipliers, item plans, locks, target regions, tutorial moves) and
// writes its initial board matrix. All level content is data in code, one generator branch per level.
class LevelsRepository {
public:
    // The singleton, created on first call and never destroyed.
    static LevelsRepository* getInstance();

    // Selects the level the next generation builds.
    void setLevel(int level);
    // The selected level (-1 before the first setLevel).
    int getLevel() const { return level; }

    // Fills every parameter of the selected level and writes its initial matrix (columns x rows).
    void GenerateInitialMatrix(std::vector<int>& matrix);

    // Board width of the last generated level.
    int getNumberOfColumns() const { return numberOfColumns; }
    // Board height of the last generated level.
    int getNumberOfRows() const { return numberOfRows; }
    // Moves the player has.
    int getNumberOfAllowedTouches() const { return allowedTouches; }
    // End condition 1 to 7.
    int getLevelEndCondition() const { return levelEndCondition; }

    // [0] target score, [1] pearls to collect (pearl conditions).
    std::vector<int> getLevelEndConditionOpts() const { return endConditionOptions; }
    // Scores for stars 1, 2 and 3.
    std::vector<int> getScoreLevelsForStars() const { return scoreLevelsForStars; }
    // Lock entries: (lock level - 1) * 1000 + cell key, one per bubble to arrive locked.
    std::vector<int> getLockedBubblesInitial() const { return lockedBubblesInitial; }
    // Pearl plan: moves-left values, or one negative entry -n to keep n pearls on the board.
    std::vector<int> getPearlAddedDuringGame() const { return pearlsAddedDuringGame; }
    // Preferred cell keys for added pearls.
    std::vector<int> getPriorityPlacesForAddingPearls() const { return priorityPlacesForPearls; }
    // Time-bomb plan: timer * 1000 + moves left, or one negative entry -(timer * 1000 + n).
    std::vector<int> getBombAddedDuringGame() const { return bombsAddedDuringGame; }
    // Preferred cell keys for added time bombs.
    std::vector<int> getPriorityPlacesForAddingTimeBomb() const { return priorityPlacesForTimeBombs; }
    // Moves-left values at which a tutorial step starts.
    std::vector<int> getTutorialMoves() const { return tutorialMoves; }
    // Score multipliers of colours 1 to 4.
    std::vector<int> getScoreMultipliers() const { return scoreMultipliers; }
    // Relative frequencies of colours 1 to 4 in new bubbles.
    std::vector<int> getColorWeights() const { return colorWeights; }
    // Sum of the colour weights.
    int getWeightSum() const { return weightSum; }
    // Target-region codes: colour * 100 + row * 10 + column.
    std::vector<int> getTargetColorRegions() const { return targetColorRegions; }

    // Score multiplier of colour 1..4; 0 for any other value.
    int getScoreMultiplier(int color) const;

    // Number of colour-match target regions.
    int getNumberOfTargetColorRegions() const { return int(targetColorRegions.size()); }
    // Colour of target region i.
    int getColorForTargetRegion(int i) const;
    // Row of target region i.
    int getRowForTargetRegion(int i) const;
    // Column of target region i.
    int getColForTargetRegion(int i) const;

    // Score for star 1, 2 or 3 of any level (-1 for another star number, 0 for a level without scores).
    int getScoreForStars(int level, int star) const;

    // A colour 1..4 drawn with the level's weights from the game stream (0 if the weights miss the draw).
    int generateNewRandomBubbleColor() const;
    // A uniformly drawn colour 1..4 other than the given one.
    int generateARandomColorExcept(int color) const;
    // Cell code of a colour tile needing count passes.
    int generateColorTileCode(int count, int color) const;
    // Appends a colour-match target region.
    void addTargetColorRegion(int color, int row, int column);
    // Sets every cell of a columns x rows matrix to 0.
    void zeroMatrix(std::vector<int>& matrix) const;
    // The board's background picture for the selected level.
    std::string backgroundImageName() const;
    // Sum of an integer list.
    static int sumVector(const std::vector<int>& list);

    // The level numbers the catalogue defines, in order (0 to 74, then the test level 100).
    static std::vector<int> getCatalogueLevels();

    // Replaces the colour weights (and their sum) until the next generation; for tools and tests.
    void setColorWeights(const std::vector<int>& weights);

    // The definition of the level generated last (its values and the layout rows it was built from).
    LevelDefinition currentDefinition() const;
    // The catalogue's own definition of a level (files loaded before are ignored); the board stream
    // is left as it was.
    LevelDefinition catalogueDefinition(int level);
    // The text of a level file: one "key values" line per value, then "board" and the layout rows.
    static std::string writeLevelText(const LevelDefinition& definition);
    // Reads a level file's text; false with a message naming the line on anything malformed.
    static bool parseLevelText(const std::string& text, LevelDefinition& out, std::string& error);
    // Reads every "level_*.txt" of a folder; their levels replace the catalogue's until cleared. False
    // (loading nothing) with a message naming the file on a bad file or a level the catalogue lacks.
    bool loadLevelsDirectory(const std::string& folder, std::string& error);
    // Makes a definition replace the catalogue's level of its number.
    void useDefinition(const LevelDefinition& definition) { loaded[definition.level] = definition; }
    // Goes back to the catalogue's own levels.
    void clearLoadedLevels() { loaded.clear(); }

private:
    // Only getInstance creates the catalogue.
    LevelsRepository() = default;

    // Writes the board of the selected level; false when the catalogue has no such level.
    bool buildLevel(std::vector<int>& matrix);
    // Branches of the first stage of levels (0 to 19).
    bool buildFirstLevels(std::vector<int>& matrix);
    // Branches of the middle levels (20 to 48).
    bool buildMiddleLevels(std::vector<int>& matrix);
    // Branches of the late levels (49 to 74) and the test level.
    bool buildLateLevels(std::vector<int>& matrix);

    // Sets the board size, moves and goals, and clears the matrix to that size.
    void setBoard(std::vector<int>& matrix, int columns, int rows, int moves, int endCondition,
                  int pearlsNeeded = -1);
    // Writes pre-set cells from text rows (row 1 first), one token per cell:
    // "." empty, "1".."4" bubble, "x1".."x4" any colour but that one, "#" hole, "_" off-board,
    // "P" pearl, "B5" time bomb with timer 5, "T3:2" colour tile of colour 3 needing 2 passes.
    void layout(std::vector<int>& matrix, std::initializer_list<const char*> rowsText);
    // The same for rows held as strings; the rows are kept for currentDefinition.
    void layoutRows(std::vector<int>& matrix, const std::vector<std::string>& rowsText);
    // Builds the selected level from a definition read from a file.
    void applyDefinition(std::vector<int>& matrix, const LevelDefinition& definition);
    // The code of one layout token; logs and gives 0 for a token it does not know.
    int codeForToken(const std::string& token) const;
    // Adds one lock entry per cell key, each repeated `times` times, at the given lock level.
    void lockCells(std::initializer_list<int> keys, int times = 1, int lockLevel = 1);
    // Adds one lock entry for every cell of the rectangle of rows r1..r2 and columns c1..c2.
    void lockRect(int r1, int c1, int r2, int c2, int lockLevel = 1);
    // Adds target regions from their codes (colour * 100 + row * 10 + column).
    void addRegions(std::initializer_list<int> codes);

    // Current level number.
    int level = -1;
    // Board width.
    int numberOfColumns = 0;
    // Board height.
    int numberOfRows = 0;
    // Moves the player has.
    int allowedTouches = 0;
    // End condition 1 to 7.
    int levelEndCondition = 0;
    // Target score, then pearls needed.
    std::vector<int> endConditionOptions;
    // Scores of stars 1 to 3.
    std::vector<int> scoreLevelsForStars;
    // Lock entries.
    std::vector<int> lockedBubblesInitial;
    // Pearl plan.
    std::vector<int> pearlsAddedDuringGame;
    // Preferred spots for added pearls.
    std::vector<int> priorityPlacesForPearls;
    // Time-bomb plan.
    std::vector<int> bombsAddedDuringGame;
    // Preferred spots for added time bombs.
    std::vector<int> priorityPlacesForTimeBombs;
    // Score multipliers of colours 1 to 4.
    std::vector<int> scoreMultipliers;
    // Target-region codes.
    std::vector<int> targetColorRegions;
    // Moves-left values of the tutorial steps.
    std::vector<int> tutorialMoves;
    // Colour weights of colours 1 to 4.
    std::vector<int> colorWeights;
    // Sum of the colour weights.
    int weightSum = 0;
    // Layout rows of the level generated last.
    std::vector<std::string> layoutText;
    // Levels read from files, by level number.
    std::map<int, LevelDefinition> loaded;
};
