#pragma once

// The two settings of the guided weighing (tolerance, scale readability): the
// entry check of their fields, and their values kept between runs in the
// user's settings, next to the casting margins.

#include "WeighingEntry.h"

#include <QString>
#include <QValidator>

// Lets through the texts that checkWeighingSettingEntry accepts or finds
// incomplete, with "," taken as "."; a refused key leaves the text as it was and
// the line edit reports it (inputRejected).
class WeighingSettingValidator : public QValidator
{
public:
    explicit WeighingSettingValidator(WeighingSetting setting, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    WeighingSetting m_setting;
};

// The settings saved in the user's settings. A value that cannot be read, or
// that the field would refuse, gives that setting's default, without a message.
WeighingSettings loadWeighingSettings();

// Saves one setting's value. The settings are a convenience: a failed write is
// not reported and changes nothing else.
void saveWeighingSetting(WeighingSetting setting, double value);
