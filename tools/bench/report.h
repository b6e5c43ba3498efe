// The performance table and the notes below it. Figures add to it as they finish; it is printed
// as Markdown once all have run, while progress goes to the error stream.
#pragma once

#include <string>
#include <vector>

// A figure beside two references measured in the same run: its floor, what the platform alone
// costs for the same work, which no library can beat; and the baseline its goal was set against.
struct FigureRow {
    std::string figure;
    std::string measured;
    std::string floor;
    std::string againstFloor;
    std::string baseline;
    std::string againstBaseline;
    std::string goal;
    std::string met;
};

class Report {
  public:
    void add(const FigureRow& row);
    // What a figure measured besides its row, or why it could not be measured.
    void note(const std::string& text);
    void print() const;

  private:
    std::vector<FigureRow> rows_;
    std::vector<std::string> notes_;
};

void progress(const std::string& text);

// A negative time stands for a measurement that failed.
std::string formatMilliseconds(double seconds);
std::string formatNumber(double value, int decimals);
std::string formatHex(unsigned long value);
std::string yesNo(bool met);
// "1.23x its time": how many times a reference's time a figure takes.
std::string timesItsTime(double seconds, double referenceSeconds);
