#pragma once

#include <QString>
#include <QStringView>

// The lunar calendar's name tables, its festival tables and the lookup
// dialog's messages. The dialog's fixed captions are in FrmNong.ui.
namespace LunarText {

inline constexpr QStringView TianGanNames[10] = {
    u"甲", u"乙", u"丙", u"丁", u"戊", u"己", u"庚", u"辛", u"壬", u"癸",
};
inline constexpr QStringView DiZhiNames[12] = {
    u"子", u"丑", u"寅", u"卯", u"辰", u"巳", u"午", u"未", u"申", u"酉", u"戌", u"亥",
};
inline constexpr QStringView ZodiacNames[12] = {
    u"鼠", u"牛", u"虎", u"兔", u"龙", u"蛇", u"马", u"羊", u"猴", u"鸡", u"狗", u"猪",
};
inline constexpr QStringView LunarMonthNames[13] = {
    u"*", u"正", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十", u"十一", u"腊",
};
inline constexpr QStringView LunarDayNames[31] = {
    u"*",    u"初一", u"初二", u"初三", u"初四", u"初五", u"初六", u"初七",
    u"初八", u"初九", u"初十", u"十一", u"十二", u"十三", u"十四", u"十五",
    u"十六", u"十七", u"十八", u"十九", u"二十", u"廿一", u"廿二", u"廿三",
    u"廿四", u"廿五", u"廿六", u"廿七", u"廿八", u"廿九", u"三十",
};

inline constexpr QStringView Year = u"年";
inline constexpr QStringView Month = u"月";
inline constexpr QStringView Leap = u"闰";
inline constexpr QStringView ZodiacOpen = u"(";
inline constexpr QStringView ZodiacClose = u")";

struct Festival {
    QStringView key;
    QStringView name;
};

// Month text and day text of a regular month; the same day of the leap month
// of that number matches too.
inline constexpr Festival LunarFestivalTable[10] = {
    {u"正月初一", u"春节"},   {u"正月十五", u"元宵节"}, {u"五月初五", u"端午节"},
    {u"七月初七", u"七夕节"}, {u"七月十五", u"中元节"}, {u"八月十五", u"中秋节"},
    {u"九月初九", u"重阳节"}, {u"腊月初八", u"腊八节"}, {u"腊月廿三", u"小年"},
    {u"腊月三十", u"除夕"},
};

// Keys MMDD in ascending order: the search stops at the first one not yet past.
inline constexpr Festival SolarFestivalTable[99] = {
    {u"0101", u"元旦节"},
    {u"0202", u"世界湿地日"},
    {u"0210", u"国际气象节"},
    {u"0214", u"情人节"},
    {u"0301", u"国际海豹日"},
    {u"0303", u"全国爱耳日"},
    {u"0305", u"学雷锋纪念日"},
    {u"0308", u"妇女节"},
    {u"0312", u"植树节，孙中山逝世纪念日"},
    {u"0314", u"国际警察日"},
    {u"0315", u"消费者权益日"},
    {u"0317", u"中国国医节，国际航海日"},
    {u"0321", u"世界森林日，消除种族歧视国际日，世界儿歌日"},
    {u"0322", u"世界水日"},
    {u"0323", u"世界气象日"},
    {u"0324", u"世界防治结核病日"},
    {u"0325", u"全国中小学生安全教育日"},
    {u"0330", u"巴勒斯坦国土日"},
    {u"0401", u"愚人节"},
    {u"0407", u"世界卫生日"},
    {u"0422", u"世界地球日"},
    {u"0423", u"世界图书和版权日"},
    {u"0424", u"亚非新闻工作者日"},
    {u"0501", u"劳动节"},
    {u"0504", u"青年节"},
    {u"0505", u"碘缺乏病防治日"},
    {u"0508", u"世界红十字日"},
    {u"0512", u"国际护士节"},
    {u"0515", u"国际家庭日"},
    {u"0517", u"国际电信日"},
    {u"0518", u"国际博物馆日"},
    {u"0520", u"全国学生营养日"},
    {u"0523", u"国际牛奶日"},
    {u"0531", u"世界无烟日"},
    {u"0601", u"国际儿童节"},
    {u"0605", u"世界环境保护日"},
    {u"0606", u"全国爱眼日"},
    {u"0617", u"防治荒漠化和干旱日"},
    {u"0623", u"国际奥林匹克日"},
    {u"0625", u"全国土地日"},
    {u"0626", u"国际禁毒日"},
    {u"0701", u"香港回归纪念日，中共诞辰，世界建筑日"},
    {u"0702", u"国际体育记者日"},
    {u"0707", u"抗日战争纪念日"},
    {u"0711", u"世界人口日"},
    {u"0730", u"非洲妇女日"},
    {u"0801", u"建军节"},
    {u"0808", u"中国男子节(爸爸节)"},
    {u"0815", u"抗日战争胜利纪念"},
    {u"0908", u"国际扫盲日，国际新闻工作者日"},
    {u"0909", u"毛泽东逝世纪念"},
    {u"0910", u"中国教师节"},
    {u"0914", u"世界清洁地球日"},
    {u"0916", u"国际臭氧层保护日"},
    {u"0918", u"九一八事变纪念日"},
    {u"0920", u"国际爱牙日"},
    {u"0927", u"世界旅游日"},
    {u"0928", u"孔子诞辰"},
    {u"1001", u"国庆节音乐日，老人节"},
    {u"1002", u"和平与民主自由斗争日"},
    {u"1003", u"国庆节假日"},
    {u"1004", u"世界动物日"},
    {u"1006", u"老人节"},
    {u"1008", u"全国高血压日，世界视觉日"},
    {u"1009", u"世界邮政日，万国邮联日"},
    {u"1010", u"辛亥革命纪念日，世界精神卫生日"},
    {u"1013", u"世界保健日，国际教师节"},
    {u"1014", u"世界标准日"},
    {u"1015", u"国际盲人节(白手杖节)"},
    {u"1016", u"世界粮食日"},
    {u"1017", u"世界消除贫困日"},
    {u"1022", u"世界传统医药日"},
    {u"1024", u"联合国日"},
    {u"1031", u"世界勤俭日"},
    {u"1107", u"十月社会主义革命纪念日"},
    {u"1108", u"中国记者日"},
    {u"1109", u"全国消防安全宣传教育日"},
    {u"1110", u"世界青年节"},
    {u"1111", u"国际科学与和平周(本日所属的一周)"},
    {u"1112", u"孙中山诞辰纪念日"},
    {u"1114", u"世界糖尿病日"},
    {u"1117", u"国际大学生节，世界学生节"},
    {u"1120", u"彝族年"},
    {u"1121", u"世界问候日，世界电视日"},
    {u"1122", u"彝族年"},
    {u"1129", u"国际声援巴勒斯坦人民国际日"},
    {u"1201", u"世界艾滋病日"},
    {u"1203", u"世界残疾人日"},
    {u"1205", u"国际经济和社会发展志愿人员日"},
    {u"1208", u"国际儿童电视日"},
    {u"1209", u"世界足球日"},
    {u"1210", u"世界人权日"},
    {u"1212", u"西安事变纪念日"},
    {u"1213", u"南京大屠杀193纪念日"},
    {u"1220", u"澳门回归纪念"},
    {u"1221", u"国际篮球日"},
    {u"1224", u"平安夜"},
    {u"1225", u"圣诞节"},
    {u"1226", u"毛泽东诞辰纪念"},
};

inline constexpr QStringView SolarToday = u"今天";
inline constexpr QStringView SolarAhead = u"差";
inline constexpr QStringView SolarDays = u"天";

// The lookup dialog's message boxes.
inline const QString ErrorTitle = QStringLiteral("错误提示");
inline const QString ResultTitle = QStringLiteral("查询结果");
inline const QString BadFormat = QStringLiteral("您的输入格式不正确,请重新输入！");
inline const QString TooLate = QStringLiteral("您输入的时间大于2100/12/31,请重新输入！");
inline const QString TooEarly = QStringLiteral("您输入的时间小于1900/01/31,请重新输入！");

} // namespace LunarText
