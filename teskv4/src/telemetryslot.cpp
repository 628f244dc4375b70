#include "teskv4/telemetryslot.h"

#include <utility>

TelemetrySlotChannel::TelemetrySlotChannel(TelemetrySlotChannel&& other)
    : texts(other.texts),
      values(other.values),
      flags(other.flags),
      numbers(other.numbers),
      firstBlock(other.firstBlock),
      secondBlock(other.secondBlock),
      narrowText(std::move(other.narrowText)),
      number(other.number),
      firstSmallBlock(other.firstSmallBlock),
      secondSmallBlock(other.secondSmallBlock),
      conversionTable(std::move(other.conversionTable)),
      lastNumbers(other.lastNumbers)
{
    other.narrowText.clear();
}

TelemetrySlotChannel& TelemetrySlotChannel::operator=(TelemetrySlotChannel&& other)
{
    if (this != &other) {
        texts = other.texts;
        values = other.values;
        flags = other.flags;
        numbers = other.numbers;
        firstBlock = other.firstBlock;
        secondBlock = other.secondBlock;
        narrowText = std::move(other.narrowText);
        other.narrowText.clear();
        number = other.number;
        firstSmallBlock = other.firstSmallBlock;
        secondSmallBlock = other.secondSmallBlock;
        conversionTable = std::move(other.conversionTable);
        lastNumbers = other.lastNumbers;
    }
    return *this;
}
