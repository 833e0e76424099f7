#pragma once

class QDateTimeEdit;

// Switches a date picker between the station clock and the computer's clock.
class DatePickerMilitary
{
public:
    // true: the picker shows UTC on a 24-hour clock (the "fr_CA" locale gives
    // one everywhere); false: the local time zone and the user's own locale.
    static void setMilitary(QDateTimeEdit *picker, bool military);
};
