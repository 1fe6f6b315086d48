/* Code the idle window never runs, kept in one place: the kernel maps a program's pages in
   large blocks (64 KB here), so one such function between two busy ones keeps its whole block
   in memory all day. The group starts and ends on such a boundary, so no busy code shares a
   block with it. Placement only; it changes nothing the code does.
   Matched by the mangled class or function name. The tray and the demo stay out: the window
   runs parts of the tray at start, and the demo's small functions share code with the real
   ones (identical functions are merged, under one of their names). */
SECTIONS
{
  .text.rare ALIGN(0x10000) :
  {
    /* The screens other than Status, and their parts */
    *(.text.*14SettingsScreen* .text.*12TravelScreen* .text.*11MoneyScreen*
      .text.*13AttacksScreen* .text.*13FactionScreen* .text.*15WatchlistScreen*
      .text.*12AlertsScreen* .text.*13CreditsScreen* .text.*11CreditsInfo*
      .text.*15ForwardSettings* .text.*15HistorySettings* .text.*17WatchlistPriceRow*
      .text.*16FlyingStatusView* .text.*9TrendView* .text.*9TrendPlot* .text.*11UpcomingRow*
      .text.*14RecentAlertRow* .text.*9AttackRow* .text.*16CatalogMatchList*
      .text.*13MatchDelegate* .text.*11ItemCatalog* .text.*11CatalogItem* .text.*12ToggleSwitch*
      .text.*13PreferenceRow* .text.*16SegmentedControl* .text.*26SegmentedControlAccessible*
      .text.*17SegmentAccessible* .text.*18ComboBoxAccessible* .text.*10TileButton*
      .text.*15ProminentButton* .text.*10LinkButton* .text.*4Card* .text.*11shortcutRow*
      .text.*14shortcutButton* .text.*19accountScreenColumn*)
    /* What runs only when an alert is forwarded or held for quiet hours */
    *(.text.*14ForwardedAlert* .text.*8ntfyPost* .text.*11discordPost* .text.*11QtWebPoster*
      .text.*19checkForwardAddress* .text.*9HeldAlert* .text.*21quietHoursSummaryBody*)
    /* The command-line modes and the demo's history */
    *(.text.*12CheckCommand* .text.*13StatusCommand* .text.*14HistoryCommand*
      .text.*13historyReport* .text.*13statusSummary* .text.*18MemoryHistoryStore*)
    . = ALIGN(0x10000);
  }
}
INSERT BEFORE .text;
